import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The employee chooser of the advance sheet: an outlined field showing the chosen
// employee that opens a searchable list of active employees the server knows. It keeps
// no choice of its own: the sheet stores it and sets `employee`.
Item {
    id: root
    property string label: ""
    property var employee: null // {remoteId, name, ...} or null
    property var employees: []   // the active employees with a server id
    signal picked(var employee)
    implicitHeight: 56
    implicitWidth: 300

    Rectangle {
        anchors.fill: parent
        radius: AppTheme.inputRadius
        color: "transparent"
        border.color: AppColors.border
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Text { text: root.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                Text {
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: root.employee ? root.employee.name : qsTr("ui_hr.picker.choose")
                    font.pixelSize: AppTheme.bodySize
                    font.weight: root.employee ? Font.DemiBold : Font.Normal
                    color: root.employee ? AppColors.foreground : AppColors.mutedForeground
                }
            }
            MaterialIcon { name: "search"; size: 20; color: AppColors.mutedForeground }
        }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: { search.text = ""; picker.open() } }
    }

    TitledDialog {
        id: picker
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 420
        height: parent ? parent.height * 0.7 : 480
        title: root.label
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        readonly property var shown: {
            const q = search.text.trim().toLowerCase()
            return q.length === 0 ? root.employees : root.employees.filter(e => e.search.indexOf(q) >= 0)
        }
        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            TextField { font.pixelSize: AppTheme.fieldSize; maximumLength: TextLimits.search; id: search; Layout.fillWidth: true; placeholderText: qsTr("auto.search_1") }
            Text {
                visible: picker.shown.length === 0
                text: root.employees.length === 0 ? qsTr("ui_hr.picker.none_synced") : qsTr("ui_hr.picker.no_match")
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: picker.shown
                delegate: ItemDelegate {
                    required property var modelData
                    width: ListView.view.width
                    text: modelData.name + "  \u00B7  " + modelData.number
                    onClicked: { root.picked(modelData); picker.close() }
                }
            }
        }
    }
}
