import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The save button of the document forms: a check icon and the label, or a small white
// progress ring while `saving` (it is disabled then).
Button {
    id: root
    property bool saving: false
    implicitHeight: 50
    enabled: !saving
    background: Rectangle {
        radius: AppRadius.controlR
        color: AppColors.primary
        opacity: root.enabled ? 1 : 0.7
    }
    contentItem: Item {
        implicitHeight: 24
        implicitWidth: label.implicitWidth + 16
        BusyIndicator {
            anchors.centerIn: parent
            visible: root.saving
            running: visible
            implicitWidth: 24
            implicitHeight: 24
            Material.accent: "white"
        }
        RowLayout {
            id: label
            anchors.centerIn: parent
            visible: !root.saving
            spacing: 6
            MaterialIcon { name: "check"; size: 20; color: "white" }
            Text { textFormat: Text.PlainText; text: root.text; color: "white"; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize }
        }
    }
}
