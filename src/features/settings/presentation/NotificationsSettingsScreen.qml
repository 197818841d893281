import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// WhatsApp reminders and the SMS gateway switch over the tenant document; each change
// is sent at once with only its key ("smsSettings" whole, its other members as received).
SettingsShellScaffold {
    id: page
    objectName: "notificationsSettingsScreen"
    title: qsTr("auto.notifications_sms_whatsapp")
    subtitle: qsTr("auto.whatsapp_reminder")
    loading: ctl.loading
    errorText: ctl.loadError
    retryable: true
    onRetry: ctl.retry()
    readOnly: !ctl.canManage

    TenantSettingsPatchController {
        id: ctl
        objectName: "formController"
        successKey: "auto.saved_successfully"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    readonly property var doc: ctl.document
    readonly property string days: doc.whatsappOverdueDays === undefined || doc.whatsappOverdueDays === null ? "7" : String(doc.whatsappOverdueDays)
    readonly property var sms: doc.smsSettings !== null && typeof doc.smsSettings === "object" && !Array.isArray(doc.smsSettings) ? doc.smsSettings : ({})
    readonly property bool smsOn: sms.enabled === true

    function toggleSms(v) {
        if (ctl.saving)
            return
        const next = Object.assign({}, page.sms)
        next.enabled = v
        ctl.send({ smsSettings: next })
    }
    function saveDays() {
        const n = SettingsValues.typedWhole(daysField.text)
        daysDialog.close()
        if (n !== undefined)
            ctl.send({ whatsappOverdueDays: n })
    }

    SettingsDesktopCard {
        icon: "chat"
        title: qsTr("auto.whatsapp_reminder")
        SettingsToggleRow {
            objectName: "whatsappEnabled"
            label: qsTr("auto.whatsapp_reminder")
            description: I18n.fill(qsTr("auto.overdue_reminder_subtitle"), { days: Fmt.localiseDigits(String(page.days)) })
            value: page.doc.whatsappEnabled === true
            onToggled: (v) => { if (!ctl.saving) ctl.send({ whatsappEnabled: v }) }
        }
        Rectangle {
            objectName: "reminderDays"
            Layout.fillWidth: true
            implicitHeight: 44
            radius: AppRadius.controlR
            color: daysArea.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.04) : "transparent"
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("auto.reminder_after_days")
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: I18n.fill(qsTr("auto.days_count"), { days: Fmt.localiseDigits(String(page.days)) })
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                font.bold: true
                color: AppColors.foreground
            }
            MouseArea {
                id: daysArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: { daysField.text = Fmt.localiseDigits(String(page.days)); daysDialog.open(); daysField.forceActiveFocus() }
            }
        }
    }
    SettingsDesktopCard {
        icon: "sms"
        title: qsTr("auto.custom_sms_gateway")
        SettingsToggleRow {
            objectName: "smsEnabled"
            label: qsTr("auto.custom_sms_gateway")
            description: page.smsOn ? I18n.fill(qsTr("auto.sms_gateway_active"), { provider: page.sms.provider ? String(page.sms.provider) : "ssl_wireless" })
                                    : qsTr("auto.sms_gateway_inactive")
            value: page.smsOn
            onToggled: (v) => page.toggleSms(v)
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: qsTr("auto.sms_api_key_note")
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
    }

    TitledDialog {
        id: daysDialog
        objectName: "daysDialog"
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        modal: true
        width: 360
        title: qsTr("auto.after_how_many_days")
        SettingsTextField {
            id: daysField
            onTextChanged: Fmt.showTypedDigits(daysField)
            objectName: "daysField"
            width: parent.width
            maximumLength: TextLimits.number
            inputMethodHints: Qt.ImhDigitsOnly
            onAccepted: page.saveDays()
        }
        footer: DialogButtonBox {
            Button { flat: true; text: qsTr("auto.cancel"); onClicked: daysDialog.close() }
            Button { objectName: "daysSave"; flat: true; text: qsTr("auto.save"); onClicked: page.saveDays() }
        }
    }
}
