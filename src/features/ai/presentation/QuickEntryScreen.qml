import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Quick entry: one business event per sentence, read by the server and answered with a
// text, a card to confirm or a hint with examples. A sentence that cannot reach the
// server waits as a draft in the bar above, sent again from there.
Page {
    id: page
    objectName: "quickEntryScreen"
    background: Rectangle { color: AppColors.canvas }

    QuickEntryController {
        id: ctl
        objectName: "quickEntryController"
        onMessagesChanged: scrollLater.restart()
        // Dictated words join what is typed after one space; the user sends them.
        onDictated: (words) => input.text = input.text.length > 0 ? input.text + " " + words : words
        // The recognizer went away: the typed line is what is left.
        onSpeechAvailableChanged: if (!speechAvailable) input.forceActiveFocus()
    }
    AiConsentPrompt {
        id: consent
        property var pending: null
        onDecided: (allowed) => {
            const job = consent.pending
            consent.pending = null
            if (allowed && job)
                job()
        }
    }
    AiConsentDialog { prompt: consent }

    function withConsent(job) {
        if (consent.asking)
            return
        consent.pending = job
        consent.request(AiConsentPrompt.ServerAi)
    }
    function send(sentence) {
        const text = (sentence === undefined ? input.text : sentence).trim()
        if (text.length === 0 || ctl.busy)
            return
        page.withConsent(function() { page.sendGranted(text, null) })
    }
    // After consent: the field empties whichever way the sentence came (typed, a chip or
    // a draft), unless a sentence is still out, when nothing goes and the field keeps it.
    function sendGranted(text, draftId) {
        if (ctl.busy)
            return
        input.text = ""
        if (draftId === null)
            ctl.send(text)
        else
            ctl.resendDraft(draftId, text)
    }
    // A new message: once its row is laid out, the list glides to its end.
    Timer {
        id: scrollLater
        interval: 80
        onTriggered: {
            scrollGlide.to = Math.max(list.originY, list.originY + list.contentHeight - list.height)
            scrollGlide.restart()
        }
    }
    NumberAnimation {
        id: scrollGlide
        target: list
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
        // Rows not yet made are only estimated: the last step lands on the real end.
        onFinished: list.positionViewAtEnd()
    }

    header: ToolBar {
        Material.background: AppColors.inkNavy
        Material.foreground: "white"
        implicitHeight: 60
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                visible: page.StackView.view !== null && page.StackView.index > 0
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: "white" }
                onClicked: page.StackView.view.pop()
            }
            ColumnLayout {
                Layout.leftMargin: 8
                spacing: 0
                RowLayout {
                    spacing: 6
                    // The icon font's microphone: no font here draws the emoji.
                    MaterialIcon { objectName: "quickEntryTitleIcon"; name: "mic"; size: AppTheme.titleSize; color: "white" }
                    Text { objectName: "quickEntryTitle"; text: qsTr("auto.quick_entry_title"); color: "white"; font.bold: true; font.pixelSize: AppTheme.titleSize }
                }
                Text { text: qsTr("auto.quick_entry_subtitle"); color: "white"; opacity: 0.8; font.pixelSize: AppTheme.captionSize }
            }
            Item { Layout.fillWidth: true }
        }
    }

    component Examples: Column {
        spacing: 6
        Repeater {
            model: ctl.examples
            delegate: ItemDelegate {
                required property string modelData
                objectName: "exampleChip"
                width: parent.width
                enabled: !ctl.busy
                background: Rectangle { radius: 8; color: AppColors.background; border.color: AppColors.border }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: "\"" + modelData + "\""
                    wrapMode: Text.Wrap
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }
                onClicked: page.send(modelData)
            }
        }
    }

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(760, parent.width - 32)
        height: parent.height
        spacing: 8

        Rectangle {
            objectName: "draftsBar"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: ctl.draftCount > 0
            color: AppColors.tintWarning
            radius: 8
            implicitHeight: draftsColumn.implicitHeight + 16
            ColumnLayout {
                id: draftsColumn
                x: 10
                y: 8
                width: parent.width - 20
                spacing: 2
                RowLayout {
                    spacing: 6
                    MaterialIcon { name: "inbox"; size: AppTheme.bodySize + 2; color: AppColors.foreground }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "draftsHeader"
                        text: I18n.fill(qsTr("auto.pending_drafts_count"), { count: ctl.draftCount })
                        font.bold: true
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.foreground
                    }
                }
                LayoutRepeater {
                    model: ctl.firstDrafts
                    delegate: RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            text: modelData.text
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.foreground
                        }
                        Button {
                            objectName: "draftResend"
                            flat: true
                            font.pixelSize: AppTheme.bodySize
                            enabled: !ctl.busy
                            text: qsTr("auto.add_to_ledger")
                            readonly property var draftId: modelData.id
                            readonly property string draftText: modelData.text
                            onClicked: { const id = draftId, t = draftText; page.withConsent(function() { page.sendGranted(t, id) }) }
                        }
                        ToolButton {
                            enabled: !ctl.busy
                            readonly property var draftId: modelData.id
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_ai.discard_draft")
                            contentItem: MaterialIcon { name: "close"; size: 16; color: AppColors.mutedForeground }
                            onClicked: ctl.discardDraft(draftId)
                        }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "quickEntryMessages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: ctl.messageModel
            header: Column {
                width: list.width
                visible: ctl.messageModel.count === 0
                height: visible ? implicitHeight + 8 : 0
                spacing: 6
                Text { text: qsTr("auto.for_example_colon"); font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
                Examples { width: parent.width }
            }
            footer: Item {
                width: list.width
                height: ctl.busy ? busyText.implicitHeight + 8 : 0
                Text {
                    id: busyText
                    y: 8
                    visible: ctl.busy
                    text: qsTr("auto.understanding_ellipsis")
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.mutedForeground
                }
            }
            delegate: Item {
                id: row
                required property string kind
                required property string text
                required property var card
                width: list.width
                implicitHeight: kind === "card" ? cardView.implicitHeight
                              : kind === "examples" ? examples.implicitHeight : bubble.height
                Rectangle {
                    id: bubble
                    visible: row.kind === "user" || row.kind === "text"
                    readonly property bool mine: row.kind === "user"
                    anchors.right: mine ? parent.right : undefined
                    anchors.left: mine ? undefined : parent.left
                    width: Math.min(300, bubbleText.implicitWidth + 24)
                    height: bubbleText.implicitHeight + 16
                    radius: 12
                    color: mine ? AppTheme.filledFill : AppColors.background
                    border.color: mine ? "transparent" : AppColors.border
                    Text {
                        textFormat: Text.PlainText
                        id: bubbleText
                        x: 12
                        y: 8
                        width: Math.min(276, implicitWidth)
                        text: row.text
                        wrapMode: Text.Wrap
                        font.pixelSize: AppTheme.bodySize
                        color: bubble.mine ? "white" : AppColors.foreground
                    }
                }
                EntryConfirmCard {
                    id: cardView
                    width: parent.width
                    visible: row.kind === "card" && row.card !== null && !row.card.done
                    ctl: row.kind === "card" ? row.card : null
                }
                Examples {
                    id: examples
                    width: parent.width
                    visible: row.kind === "examples"
                    height: visible ? implicitHeight : 0
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            spacing: 4
            // The words heard so far, while the microphone is open.
            Text {
                textFormat: Text.PlainText
                objectName: "quickEntryPartial"
                Layout.fillWidth: true
                visible: ctl.listening && ctl.partialWords.length > 0
                text: ctl.partialWords
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AbstractButton {
                    id: mic
                    objectName: "quickEntryMic"
                    visible: ctl.speechAvailable
                    implicitWidth: 44
                    implicitHeight: 44
                    // The field keeps the keyboard: Enter sends what was dictated.
                    focusPolicy: Qt.NoFocus
                    // Only the button pulses, so the field beside it stays still.
                    scale: ctl.listening ? micPulse.value : 1.0
                    background: Rectangle {
                        radius: width / 2
                        color: ctl.listening ? Qt.alpha(AppColors.destructive, 0.12) : AppColors.secondary
                    }
                    contentItem: MaterialIcon {
                        name: ctl.listening ? "mic" : "mic_none"
                        size: 22
                        color: ctl.listening ? AppColors.destructive : AppColors.inkNavy
                    }
                    onClicked: ctl.toggleMic()
                }
                TextField {
                    font.pixelSize: AppTheme.fieldSize
                    id: input
                    objectName: "quickEntryInput"
                    Layout.fillWidth: true
                    maximumLength: 500
                    placeholderText: ctl.listening ? qsTr("auto.listening_ellipsis") : qsTr("auto.example_rice_sale")
                    onAccepted: page.send()
                }
                RoundButton {
                    objectName: "quickEntrySend"
                    enabled: !ctl.busy
                    Material.background: AppTheme.filledFill
                    contentItem: MaterialIcon { name: "send"; size: 20; color: "white" }
                    onClicked: page.send()
                }
            }
        }
    }

    // The open microphone's pulse: 1.0 to 1.2 and back once a second.
    SequentialAnimation {
        id: micPulse
        property real value: 1.0
        running: ctl.listening
        loops: Animation.Infinite
        NumberAnimation { target: micPulse; property: "value"; from: 1.0; to: 1.2; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { target: micPulse; property: "value"; from: 1.2; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
    }
}
