import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// What the assistant may use and do: consent per kind of outside service, the two
// optional service keys (masked), the five permission switches and the way to the
// activity log. Settings change only through the controller, which reads them afresh at
// each opening; "saved" shows only once both keys are stored, else the error.
Page {
    id: page
    objectName: "aiSetupScreen"
    background: Rectangle { color: AppColors.canvas }

    AiSettingsController {
        id: ctl
        objectName: "aiSettingsController"
        onChanged: page.fillKeyFields()
        onKeysSaved: Snacks.show(qsTr("auto.api_keys_saved"), "success", 4000)
        onKeysSaveFailed: (error) => Snacks.show(error, "error", 6000)
    }
    AiConsentPrompt {
        id: consentPrompt
        quietDecline: true
        onDecided: (allowed) => {
            if (allowed)
                Snacks.show(qsTr("ai_consent.granted"))
            ctl.reloadConsent()
        }
    }
    AiConsentDialog { prompt: consentPrompt }

    // A field left empty takes the loaded key; one that holds text keeps it.
    function fillKeyFields() {
        if (ctl.loading || ctl.errorText.length > 0)
            return
        if (chatKey.text.length === 0)
            chatKey.text = ctl.storedApiKey()
        if (ttsKey.text.length === 0)
            ttsKey.text = ctl.storedTtsKey()
    }
    function setConsent(scope, on) {
        if (on) {
            consentPrompt.request(scope)
        } else {
            ctl.withdrawConsent(scope)
            Snacks.show(qsTr("ai_consent.withdrawn"))
        }
    }
    function openActivity() {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl("AiActivityScreen.qml"))
    }

    component SectionTitle: ColumnLayout {
        property string title: ""
        property string hint: ""
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 4
        Text {
            textFormat: Text.PlainText
            text: parent.title.toUpperCase()
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            font.bold: true
            font.letterSpacing: 0.6
            color: AppColors.primary
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: parent.hint
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.bodySize
            color: AppColors.mutedForeground
        }
    }
    component CardBox: Rectangle {
        default property alias rows: inner.data
        Layout.fillWidth: true
        implicitHeight: inner.implicitHeight + 24
        radius: AppRadius.cardR
        color: AppColors.background
        border.color: AppColors.border
        ColumnLayout {
            id: inner
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
        }
    }

    header: ToolBar {
        Material.background: AppColors.background
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                objectName: "backButton"
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 22 }
                onClicked: page.StackView.view.pop()
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("AI Assistant Setup")
                font.bold: true
                font.pixelSize: AppTheme.titleLargeSize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    Text {
        textFormat: Text.PlainText
        objectName: "loadError"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 48)
        visible: !ctl.loading && ctl.errorText.length > 0
        text: ctl.errorText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: AppTheme.bodySize
        color: AppColors.destructive
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading && ctl.errorText.length === 0
        contentHeight: column.implicitHeight + 48
        clip: true
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            width: Math.max(0, Math.min(760, scroller.width - 48))
            x: (scroller.width - width) / 2
            y: 24
            spacing: 10

            SectionTitle { title: qsTr("ai_consent.settings_section"); hint: qsTr("ai_consent.settings_hint") }
            CardBox {
                objectName: "consentCard"
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: !ctl.consentLoaded; running: visible }
                SettingsToggleRow {
                    objectName: "voiceConsent"
                    visible: ctl.consentLoaded
                    label: qsTr("voice_server.voice_label")
                    description: qsTr("voice_server.voice_services")
                    value: ctl.voiceConsent
                    onToggled: (v) => page.setConsent(AiConsentPrompt.VoiceAssistant, v)
                }
                SettingsToggleRow {
                    objectName: "serverConsent"
                    visible: ctl.consentLoaded
                    label: qsTr("voice_server.server_label")
                    description: qsTr("ai_consent.server_services")
                    value: ctl.serverConsent
                    onToggled: (v) => page.setConsent(AiConsentPrompt.ServerAi, v)
                }
            }

            SectionTitle { title: qsTr("voice_server.advanced"); hint: qsTr("voice_server.setup_hint") }
            CardBox {
                objectName: "keysCard"
                Text { text: qsTr("voice_server.groq_key_optional"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                Text { Layout.fillWidth: true; text: qsTr("voice_server.groq_key_hint"); wrapMode: Text.Wrap; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                SettingsTextField {
                    id: chatKey
                    objectName: "chatKeyField"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    maximumLength: 512
                    hint: qsTr("auto.paste_gsk_key")
                }
                Text { Layout.topMargin: 6; text: qsTr("Google Cloud TTS API Key (Optional)"); font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                Text { Layout.fillWidth: true; text: qsTr("auto.gcp_tts_hint"); wrapMode: Text.Wrap; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                SettingsTextField {
                    id: ttsKey
                    objectName: "ttsKeyField"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    passwordCharacter: "•"
                    maximumLength: 512
                    hint: qsTr("auto.paste_gcp_tts_key")
                }
                IconTextButton {
                    objectName: "saveKeys"
                    iconName: "save"
                    Material.accent: AppTheme.filledFill
                    Material.background: AppTheme.filledFill
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    highlighted: true
                    enabled: !ctl.savingKeys
                    // Its own fill: the style's filled background needs OpenGL, and
                    // without it the white label stood on the white card, unseen.
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 4
                        color: parent.enabled ? AppColors.primary : AppColors.border
                        opacity: parent.down ? 0.85 : 1
                    }
                    text: qsTr("Save API Keys")
                    onClicked: ctl.saveKeysAsync(chatKey.text, ttsKey.text)
                }
            }

            SectionTitle {
                title: qsTr("AI Permissions (Access Control)")
                hint: qsTr("Control what the AI voice assistant is allowed to do. Turn off sensitive operations if you only want the AI to read data.")
            }
            CardBox {
                objectName: "permissionsCard"
                SettingsToggleRow {
                    objectName: "canQuerySales"
                    label: qsTr("Read Sales & Reports")
                    description: qsTr("Allow AI to query daily sales, cash book, and ledgers.")
                    value: ctl.canQuerySales
                    onToggled: (v) => ctl.canQuerySales = v
                }
                SettingsToggleRow {
                    objectName: "canPostExpense"
                    label: qsTr("Post Expenses")
                    description: qsTr("Allow AI to add new expense entries.")
                    value: ctl.canPostExpense
                    onToggled: (v) => ctl.canPostExpense = v
                }
                SettingsToggleRow {
                    objectName: "canCollectDue"
                    label: qsTr("Collect Customer Dues")
                    description: qsTr("Allow AI to post customer collections/payments.")
                    value: ctl.canCollectDue
                    onToggled: (v) => ctl.canCollectDue = v
                }
                SettingsToggleRow {
                    objectName: "canCreateSale"
                    label: qsTr("Create Sales")
                    description: qsTr("Allow AI to create sales invoices (asks to confirm first).")
                    value: ctl.canCreateSale
                    onToggled: (v) => ctl.canCreateSale = v
                }
                SettingsToggleRow {
                    objectName: "canAdjustStock"
                    label: qsTr("Adjust Stock")
                    description: qsTr("Allow AI to adjust product stock (asks to confirm first).")
                    value: ctl.canAdjustStock
                    onToggled: (v) => ctl.canAdjustStock = v
                }
            }

            SectionTitle { title: qsTr("Audit"); hint: qsTr("Review every sale, expense, and collection the AI has made.") }
            CardBox {
                objectName: "auditCard"
                Rectangle {
                    objectName: "activityRow"
                    Layout.fillWidth: true
                    implicitHeight: 52
                    radius: AppRadius.controlR
                    color: activityArea.containsMouse ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.05) : "transparent"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 12
                        MaterialIcon { name: "history"; size: 22; color: AppColors.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { text: qsTr("AI Activity"); font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                            Text { Layout.fillWidth: true; text: qsTr("auto.ai_activity_list_desc"); elide: Text.ElideRight; font.pixelSize: Math.round(11 * AppTheme.textScale); color: AppColors.mutedForeground }
                        }
                        MaterialIcon { name: "chevron_right"; size: 22; color: AppColors.mutedForeground }
                    }
                    MouseArea {
                        id: activityArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.openActivity()
                    }
                }
            }
        }
    }
}
