import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The consent question before an AI feature starts: which services get the data, and a
// choice. A click outside does not close it; every way of closing it but "agree" is a
// "not now".
AppDialog {
    id: dialog
    property AiConsentPrompt prompt: AiConsentPrompt { }
    readonly property bool voice: prompt.scope === AiConsentPrompt.VoiceAssistant

    dismissible: false
    onFinished: (value) => prompt.answer(value === true)
    Component.onCompleted: if (prompt.asking) open()
    Connections {
        target: dialog.prompt
        function onAskingChanged() {
            if (dialog.prompt.asking)
                dialog.open()
            else if (dialog.opened)
                dialog.close()
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        implicitWidth: 520
        Label {
            Layout.fillWidth: true
            Layout.margins: 24
            Layout.bottomMargin: 12
            text: qsTr("ai_consent.title")
            color: AppColors.foreground
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            wrapMode: Text.Wrap
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            implicitHeight: Math.min(body.implicitHeight, 360)
            contentHeight: body.implicitHeight
            clip: true
            ColumnLayout {
                id: body
                width: parent.width
                spacing: 0
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: dialog.voice ? qsTr("voice_server.intro_voice") : qsTr("ai_consent.intro_server")
                    color: AppColors.foreground
                    wrapMode: Text.Wrap
                }
                Item { implicitHeight: 12 }
                Repeater {
                    model: dialog.voice ? [qsTr("ai_consent.voice_groq"), qsTr("ai_consent.voice_google")]
                                        : [qsTr("ai_consent.server_claude"), qsTr("voice_server.consent_server_voice")]
                    Label {
                        textFormat: Text.PlainText
                        required property string modelData
                        Layout.fillWidth: true
                        Layout.bottomMargin: 8
                        text: "•  " + modelData
                        color: AppColors.foreground
                        wrapMode: Text.Wrap
                    }
                }
                Item { implicitHeight: 4 }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("ai_consent.note")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.smallSize
                    wrapMode: Text.Wrap
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 16
            spacing: 8
            Button { flat: true; text: qsTr("ai_consent.not_now"); onClicked: dialog.closeWith(false) }
            Button { highlighted: true; text: qsTr("ai_consent.agree"); onClicked: dialog.closeWith(true) }
        }
    }
}
