import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Erases the company's business data on the server after the tenant slug is typed
// and a dialog confirmed. Needs "settings.manage"; refused while this device holds
// rows not yet sent.
SettingsPageFrame {
    id: page
    pageTitle: qsTr("auto.reset_business_data_title")
    subtitle: qsTr("auto.reset_page_subtitle")

    BusinessDataResetController {
        id: ctl
        onNotice: (text, kind) => Snacks.show(text, kind)
        onCleared: confirmField.text = ""
    }
    function tint(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }
    readonly property bool canReset: ctl.canManage && !ctl.busy && ctl.matches(confirmField.text)

    Text {
        visible: !ctl.canManage
        text: qsTr("auto.no_permission")
        color: AppColors.destructive
        font.pixelSize: AppTheme.bodySize
    }
    Rectangle {
        id: zone
        objectName: "resetZone"
        Layout.fillWidth: true
        radius: 8
        color: "transparent"
        border.color: AppColors.destructive
        implicitHeight: zoneBody.implicitHeight + 32
        ColumnLayout {
            id: zoneBody
            x: 16; y: 16
            width: parent.width - 32
            spacing: 8
            Text { textFormat: Text.PlainText; text: "🧹 " + qsTr("auto.reset_business_data_title"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.destructive }
            Text { text: qsTr("auto.reset_business_data_desc"); wrapMode: Text.WordWrap; Layout.fillWidth: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
            Text { text: qsTr("auto.reset_business_data_kept"); wrapMode: Text.WordWrap; Layout.fillWidth: true; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            Rectangle {
                Layout.fillWidth: true
                radius: 6
                color: page.tint(AppColors.warning, 0.12)
                implicitHeight: warn.implicitHeight + 16
                Text { textFormat: Text.PlainText; id: warn; x: 8; y: 8; width: parent.width - 16; wrapMode: Text.WordWrap; text: "📱 " + qsTr("auto.reset_mobile_app_warning"); color: AppColors.foreground; font.pixelSize: AppTheme.smallSize }
            }
            GridLayout {
                objectName: "resetConfirmRow"
                Layout.fillWidth: true
                columns: zone.width >= 480 ? 2 : 1
                columnSpacing: 8
                TextField { font.pixelSize: AppTheme.fieldSize;
                    id: confirmField
                    Layout.fillWidth: true
                    maximumLength: TextLimits.code
                    placeholderText: I18n.fill(qsTr("auto.type_to_confirm_hint"), { tenant: ctl.tenantSlug })
                }
                Button {
                    Layout.fillWidth: zone.width < 480
                    highlighted: true
                    Material.accent: AppColors.destructive
                    opacity: enabled ? 1 : 0.4
                    enabled: page.canReset
                    text: ctl.busy ? "…" : qsTr("auto.reset_data_button")
                    onClicked: dialog.open()
                }
            }
            Rectangle {
                visible: ctl.resetDone
                Layout.fillWidth: true
                radius: 6
                color: page.tint(AppColors.success, 0.12)
                implicitHeight: done.implicitHeight + 16
                Text { id: done; x: 8; y: 8; width: parent.width - 16; wrapMode: Text.WordWrap; text: qsTr("auto.reset_data_done_hint"); color: AppColors.foreground; font.pixelSize: AppTheme.smallSize }
            }
        }
    }
    TitledDialog {
        id: dialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, page.width - 48)
        title: qsTr("auto.reset_data_dialog_title")
        Label { font.pixelSize: AppTheme.bodySize; width: parent.width; wrapMode: Text.WordWrap; text: qsTr("auto.reset_data_dialog_message") }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.cancel_button"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { highlighted: true; Material.accent: AppColors.destructive; text: qsTr("auto.reset_data_button"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.reset(confirmField.text)
    }
}
