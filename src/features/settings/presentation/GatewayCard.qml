import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One payment gateway: badge, title, description and its on/off switch; the fields and
// the sandbox switch show while it is on.
AppCard {
    id: card
    property color brand: AppColors.primary
    property string badge: ""
    property string title: ""
    property string description: ""
    property bool enabledValue: false
    property bool sandboxValue: true
    property bool editable: true
    default property alias fields: fieldSlot.data
    signal enabledToggled(bool on)
    signal sandboxToggled(bool on)
    padding: 16
    implicitHeight: body.implicitHeight + 32

    ColumnLayout {
        id: body
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 36; height: 36; radius: 18
                color: card.brand
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: card.badge; color: "white"; font.bold: true; font.pixelSize: card.badge.length > 2 ? AppTheme.captionSize * 0.8 : AppTheme.bodyLargeSize }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { textFormat: Text.PlainText; text: card.title; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                Text { textFormat: Text.PlainText; text: card.description; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Switch { checked: card.enabledValue; enabled: card.editable; onToggled: card.enabledToggled(checked) }
        }
        ColumnLayout {
            id: fieldSlot
            visible: card.enabledValue
            Layout.fillWidth: true
            spacing: 8
        }
        RowLayout {
            visible: card.enabledValue
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { text: qsTr("auto.pg_sandbox_mode"); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                Text { textFormat: Text.PlainText; text: card.sandboxValue ? qsTr("auto.pg_sandbox_note") : qsTr("auto.pg_live_note"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
            }
            Switch { checked: card.sandboxValue; enabled: card.editable; Material.accent: AppColors.warning; onToggled: card.sandboxToggled(checked) }
        }
    }
}
