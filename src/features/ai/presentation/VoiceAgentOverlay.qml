import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The assistant's face: what the agent is doing, the recent conversation, its answer or
// error, and the card on which a prepared write is confirmed or cancelled. It holds no
// conversation of its own: everything comes from the one agent, so a pending action is
// still there when it opens again. `show()` asks the consent the next command needs
// first; without it the overlay does not open. Escape or a click outside closes it.
Item {
    id: root
    objectName: "voiceAgentOverlay"
    readonly property bool busy: VoiceAgent.isListening || VoiceAgent.isProcessing || VoiceAgent.isSpeaking
    readonly property bool opened: sheet.opened
    property bool asking: false

    function show() {
        if (sheet.opened || root.asking)
            return
        root.asking = true
        VoiceAgent.askNextCommandScope()
    }
    function close() { sheet.close() }
    function submitTyped() {
        const text = typed.text.trim()
        if (text.length === 0 || root.busy)
            return
        typed.text = ""
        VoiceAgent.submitTypedCommandAsync(text)
        typed.forceActiveFocus()
    }
    function statusText() {
        if (VoiceAgent.isListening) return qsTr("Listening...")
        if (VoiceAgent.isProcessing) return qsTr("Processing...")
        if (VoiceAgent.isSpeaking) return qsTr("Speaking...")
        if (VoiceAgent.hasPendingAction) return qsTr("Waiting for confirmation...")
        return VoiceAgent.micAvailable ? qsTr("Tap to speak") : qsTr("auto.speech_unavailable")
    }

    Connections {
        target: VoiceAgent
        function onNextCommandScopeReady(scope) {
            if (root.asking)
                prompt.request(scope)
        }
    }
    AiConsentPrompt {
        id: prompt
        onDecided: (allowed) => {
            root.asking = false
            if (allowed)
                sheet.open()
        }
    }
    AiConsentDialog { prompt: prompt }

    AiActionMeta { id: meta; type: VoiceAgent.hasPendingAction ? String(VoiceAgent.pendingAction.name || "") : "" }

    DesktopSheet {
        id: sheet
        objectName: "voiceAgentSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(760, (parent ? parent.width : 800) - 48)
        onOpened: {
            pulse.running = true
            if (VoiceAgent.micAvailable)
                VoiceAgent.startListeningAsync()
            else
                typed.forceActiveFocus()
        }
        onClosed: {
            pulse.running = false
            VoiceAgent.stopContinuous()
        }

        ColumnLayout {
            width: parent.width
            spacing: 14

            Text {
                textFormat: Text.PlainText
                objectName: "statusLine"
                Layout.alignment: Qt.AlignHCenter
                text: root.statusText()
                font.pixelSize: AppTheme.titleLargeSize
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }

            ListView {
                id: transcriptView
                objectName: "transcript"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(180, contentHeight)
                visible: VoiceAgent.transcript.length > 0
                clip: true
                spacing: 6
                model: VoiceAgent.transcript
                onCountChanged: positionViewAtEnd()
                Component.onCompleted: positionViewAtEnd()
                delegate: Item {
                    required property var modelData
                    width: ListView.view.width
                    height: bubble.height
                    Rectangle {
                        id: bubble
                        anchors.right: modelData.isUser ? parent.right : undefined
                        anchors.left: modelData.isUser ? undefined : parent.left
                        width: Math.min(280, turnText.implicitWidth + 20)
                        height: turnText.implicitHeight + 12
                        radius: 10
                        color: modelData.isUser ? AppTheme.filledFill : AppColors.secondary
                        Text {
                            textFormat: Text.PlainText
                            id: turnText
                            x: 10
                            y: 6
                            width: Math.min(260, implicitWidth)
                            text: modelData.content
                            wrapMode: Text.Wrap
                            font.pixelSize: AppTheme.bodySize
                            color: modelData.isUser ? AppTheme.onPrimary : AppColors.foreground
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "recognizedText"
                Layout.fillWidth: true
                visible: !VoiceAgent.hasPendingAction && VoiceAgent.recognizedText.length > 0
                text: "\"" + VoiceAgent.recognizedText + "\""
                font.italic: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }

            Rectangle {
                objectName: "confirmCard"
                Layout.fillWidth: true
                visible: VoiceAgent.hasPendingAction
                implicitHeight: confirmColumn.implicitHeight + 28
                radius: AppRadius.cardR
                color: Qt.rgba(meta.color.r, meta.color.g, meta.color.b, 0.08)
                border.color: meta.color
                ColumnLayout {
                    id: confirmColumn
                    x: 14
                    y: 14
                    width: parent.width - 28
                    spacing: 10
                    RowLayout {
                        spacing: 8
                        MaterialIcon { name: meta.icon; size: 22; color: meta.color }
                        Text { text: qsTr("auto.confirm"); font.bold: true; font.pixelSize: AppTheme.labelSize; color: meta.color }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "confirmQuestion"
                        Layout.fillWidth: true
                        text: VoiceAgent.pendingConfirmationMessage
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.titleLargeSize
                        font.weight: Font.DemiBold
                        color: AppColors.foreground
                    }
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 12
                        IconTextButton {
                            objectName: "confirmButton"
                            highlighted: true
                            Material.accent: AppTheme.readable(Material.color(Material.Green), "white")
                            iconName: "check"
                            text: qsTr("auto.yes_confirm")
                            enabled: !VoiceAgent.isProcessing
                            onClicked: VoiceAgent.confirmPendingAsync()
                        }
                        IconTextButton {
                            objectName: "cancelButton"
                            outlined: true
                            iconName: "close"
                            text: qsTr("auto.cancel")
                            enabled: !VoiceAgent.isProcessing
                            onClicked: VoiceAgent.cancelPendingAsync()
                        }
                    }
                }
            }

            Rectangle {
                objectName: "messagePill"
                readonly property bool isError: VoiceAgent.errorMessage.length > 0
                Layout.fillWidth: true
                visible: !VoiceAgent.hasPendingAction && (isError || VoiceAgent.agentResponse.length > 0)
                implicitHeight: pillText.implicitHeight + 20
                radius: height / 2 > 22 ? 16 : height / 2
                readonly property color tone: isError ? AppColors.destructive : AppColors.primary
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
                Text {
                    textFormat: Text.PlainText
                    id: pillText
                    objectName: "messageText"
                    x: 16
                    width: parent.width - 32
                    anchors.verticalCenter: parent.verticalCenter
                    text: parent.isError ? VoiceAgent.errorMessage : VoiceAgent.agentResponse
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: AppTheme.bodySize
                    color: parent.tone
                }
            }

            RowLayout {
                objectName: "micRow"
                Layout.alignment: Qt.AlignHCenter
                visible: VoiceAgent.micAvailable
                spacing: 24
                Rectangle {
                    objectName: "continuousChip"
                    width: 40
                    height: 40
                    radius: 20
                    color: VoiceAgent.continuousMode ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12) : AppColors.secondary
                    border.color: VoiceAgent.continuousMode ? AppColors.primary : AppColors.border
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: VoiceAgent.continuousMode ? "all_inclusive" : "repeat_one"
                        size: 20
                        color: VoiceAgent.continuousMode ? AppColors.primary : AppColors.mutedForeground
                    }
                    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: VoiceAgent.toggleContinuous() }
                }
                Rectangle {
                    id: mic
                    objectName: "micButton"
                    width: 80
                    height: 80
                    radius: 40
                    scale: root.busy ? pulse.value : 1.0
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: root.busy ? Material.color(Material.Blue) : AppColors.primary }
                        GradientStop { position: 1; color: root.busy ? Material.color(Material.Purple) : AppColors.inkNavy }
                    }
                    border.width: root.busy ? 3 : 0
                    border.color: Qt.rgba(0.61, 0.15, 0.69, 0.35)
                    MaterialIcon { anchors.centerIn: parent; name: VoiceAgent.isListening ? "graphic_eq" : "mic"; size: 34; color: "white" }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: VoiceAgent.isListening ? VoiceAgent.stopListening() : VoiceAgent.startListeningAsync()
                    }
                }
                Item { width: 40; height: 40 }
            }

            RowLayout {
                objectName: "typedRow"
                Layout.fillWidth: true
                visible: !VoiceAgent.micAvailable
                spacing: 8
                SettingsTextField {
                    id: typed
                    objectName: "typedInput"
                    Layout.fillWidth: true
                    enabled: !root.busy
                    maximumLength: TextLimits.note
                    hint: qsTr("auto.overlay_typed_hint")
                    onAccepted: root.submitTyped()
                }
                RoundButton {
                    objectName: "sendButton"
                    highlighted: true
                    enabled: !root.busy
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("ui_ai.send")
                    contentItem: MaterialIcon { name: "send"; size: 20; color: "white" }
                    onClicked: root.submitTyped()
                }
            }
        }
    }

    // The microphone's pulse: 1.0 to 1.2 and back once a second while the overlay is open.
    SequentialAnimation {
        id: pulse
        property real value: 1.0
        loops: Animation.Infinite
        NumberAnimation { target: pulse; property: "value"; from: 1.0; to: 1.2; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: pulse; property: "value"; from: 1.2; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
    }
}
