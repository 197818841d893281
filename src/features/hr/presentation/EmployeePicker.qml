import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The chooser of one employee: active employees that the server knows (the records
// chosen for refer to it there), searched by name, Bengali name, number, mobile and
// designation.
Item {
    id: root
    signal picked(var employee)
    implicitWidth: 560
    implicitHeight: 520

    function reset() { search.text = ""; ctl.search(""); search.forceActiveFocus() }

    EmployeePickerController { id: ctl }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10
        Rectangle { Layout.alignment: Qt.AlignHCenter; implicitWidth: 40; implicitHeight: 4; radius: 2; color: AppColors.border }
        TextField {
            id: search
            objectName: "employeePickerSearch"
            maximumLength: TextLimits.search
            font.pixelSize: AppTheme.fieldSize
            Layout.fillWidth: true
            focus: true
            placeholderText: qsTr("ui_hr.picker.search_hint")
            leftPadding: 36
            rightPadding: text.length > 0 ? 32 : 12
            onTextEdited: ctl.search(text)
            MaterialIcon { anchors.left: parent.left; anchors.leftMargin: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
            ToolButton {
                objectName: "employeePickerClear"
                visible: search.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                ToolTip.visible: hovered
                ToolTip.text: qsTr("ui_hr.common.clear_search")
                contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                onClicked: { search.text = ""; ctl.search("") }
            }
        }
        SkeletonList { visible: ctl.loading; rowCount: 6; Layout.fillWidth: true }
        ErrorRetry {
            visible: !ctl.loading && ctl.loadError.length > 0
            Layout.fillWidth: true
            title: qsTr("ui_hr.picker.load_failed")
            detail: ctl.loadError
            onRetry: ctl.retry()
        }
        EmptyState {
            objectName: "employeePickerEmpty"
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.rows.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "badge"
            message: search.text.trim().length > 0 ? qsTr("ui_hr.picker.no_match") : qsTr("ui_hr.picker.none_synced")
        }
        ListView {
            id: list
            objectName: "employeePickerList"
            visible: ctl.rows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: ctl.rows
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: AppCard {
                id: card
                required property var modelData
                width: list.width
                tappable: true
                // The employee of the id this card was made for, as the list holds it now.
                onTapped: {
                    const e = ctl.employee(card.modelData.id)
                    if (e.id !== undefined)
                        root.picked(e)
                }
                RowLayout {
                    width: parent.width
                    spacing: 12
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: card.modelData.name; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight }
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: text.length > 0; text: card.modelData.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                    }
                    MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.mutedForeground }
                }
            }
        }
    }
}
