import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The foot of a settings form: a rule, then at the right the status (a warning dot and
// "unsaved changes" while dirty, a check and "all saved" otherwise) and the save button.
// The button works whenever no save runs, changed or not; while saving it is disabled
// and shows a small white ring. `allowed` false (no manage right) disables it too.
ColumnLayout {
    id: bar
    property bool dirty: false
    property bool saving: false
    property bool allowed: true
    signal save()

    Layout.fillWidth: true
    Layout.topMargin: 8
    spacing: 12

    Rectangle {
        Layout.fillWidth: true
        height: 1
        color: AppColors.border
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 0
        Item { Layout.fillWidth: true }
        Rectangle {
            visible: bar.dirty
            width: 6
            height: 6
            radius: 3
            color: AppColors.warning
            Layout.rightMargin: 6
        }
        MaterialIcon {
            visible: !bar.dirty
            name: "check"
            size: 14
            color: AppColors.mutedForeground
            Layout.rightMargin: 4
        }
        Text {
            textFormat: Text.PlainText
            objectName: "saveStatus"
            text: bar.dirty ? qsTr("auto.unsaved_changes") : qsTr("auto.all_saved")
            font.pixelSize: Math.round(12 * AppTheme.textScale)
            font.weight: bar.dirty ? Font.DemiBold : Font.Normal
            color: bar.dirty ? AppColors.warning : AppColors.mutedForeground
        }
        Button {
            id: button
            objectName: "saveButton"
            Layout.leftMargin: 16
            highlighted: true
            enabled: !bar.saving && bar.allowed
            Material.accent: AppTheme.filledFill
            Material.background: AppTheme.filledFill
            onClicked: bar.save()
            contentItem: Item {
                implicitWidth: Math.max(label.implicitWidth, 16)
                implicitHeight: Math.max(label.implicitHeight, 16)
                Text {
                    id: label
                    anchors.centerIn: parent
                    visible: !bar.saving
                    text: qsTr("auto.save_settings")
                    font.pixelSize: AppTheme.bodySize
                    font.bold: true
                    color: "white"
                }
                BusyIndicator {
                    objectName: "saveRing"
                    anchors.centerIn: parent
                    visible: bar.saving
                    running: bar.saving
                    width: 16
                    height: 16
                    padding: 0
                    Material.accent: "white"
                }
            }
        }
    }
}
