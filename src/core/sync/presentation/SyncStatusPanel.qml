import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// What sync holds back, by name and reason: the refused rows, the rows blocked behind
// them, the file of rows a reset set aside; with "sync now", "retry" and "queue again",
// and per stuck row its discard (confirmed, naming every row that goes with it) and the
// form that corrects its record.
Popup {
    id: panel
    objectName: "syncStatusPanel"
    property SyncStatusController status
    property string notice: ""
    // The whole queue as a page of its own (the shell pushes it).
    signal openQueue()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 600) - 48)
    modal: true
    focus: true
    padding: 20

    // The form that corrects a refused record, over the panel; saved, it closes and the
    // next sync sends the record as it is now.
    function openForm(type, props) {
        const spec = AppMenu.resolveType(type, "", "", props)
        formStack.clear()
        formStack.push(placeholder)
        formStack.push(spec.url, props)
        formHost.open()
    }

    function closeForm() {
        formHost.close()
    }
    // The open discard question answered yes.
    function confirmDiscardNow() {
        confirmDiscard.accept()
    }

    Component { id: placeholder; Item {} }

    Popup {
        id: formHost
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(900, (parent ? parent.width : 900) - 48)
        height: Math.min(760, (parent ? parent.height : 760) - 48)
        modal: true
        padding: 0
        onClosed: {
            formStack.clear()
            if (panel.status)
                panel.status.syncNow()
        }
        StackView {
            id: formStack
            anchors.fill: parent
            onDepthChanged: if (depth === 1 && formHost.opened) formHost.close()
        }
    }

    TitledDialog {
        id: confirmDiscard
        objectName: "confirmDiscard"
        property var ids: []
        property var names: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, (parent ? parent.width : 520) - 48)
        modal: true
        padding: 20
        title: qsTr("sync_status.discard_title")
        background: Rectangle {
            radius: 12
            color: AppColors.card
            border.color: AppColors.border
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("sync_status.keep")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmDiscardButton"
                text: qsTr("sync_status.discard")
                flat: true
                Material.foreground: AppColors.destructive
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        contentItem: ColumnLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                text: qsTr("sync_status.discard_body")
                wrapMode: Text.Wrap
                color: AppColors.foreground
            }
            LayoutRepeater {
                model: confirmDiscard.names
                delegate: Label {
                    textFormat: Text.PlainText
                    required property string modelData
                    Layout.fillWidth: true
                    text: "• " + modelData
                    wrapMode: Text.Wrap
                    color: AppColors.foreground
                    font.pixelSize: AppTheme.smallSize
                }
            }
        }
        onAccepted: panel.status.discard(ids)
    }

    TitledDialog {
        id: confirmUnknown
        objectName: "confirmUnknownFile"
        property string file: ""
        property string words: ""
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(520, (parent ? parent.width : 520) - 48)
        modal: true
        padding: 20
        title: qsTr("sync_status.put_back_here_title")
        background: Rectangle {
            radius: 12
            color: AppColors.card
            border.color: AppColors.border
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("sync_status.keep_aside")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                text: qsTr("sync_status.put_back_here")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        contentItem: ColumnLayout {
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: I18n.t("sync_status.put_back_here_body", { words: confirmUnknown.words, file: confirmUnknown.file })
                wrapMode: Text.Wrap
                color: AppColors.foreground
            }
        }
        onAccepted: panel.status.requeueUnknownFile(file)
    }

    Connections {
        target: panel.status
        function onDiscardAsked(outboxId, names, ids) {
            if (ids.length === 0)
                return
            confirmDiscard.names = names
            confirmDiscard.ids = ids
            confirmDiscard.open()
        }
        function onDiscarded(count) {
            panel.notice = count < 0 ? qsTr("sync_status.discard_failed")
                                     : I18n.t("sync_status.discarded", { count: count })
        }
        function onRequeued(count) {
            panel.notice = count < 0 ? qsTr("sync_status.requeue_failed")
                                     : I18n.t("sync_status.requeued", { count: count })
        }
    }
    onClosed: notice = ""

    background: Rectangle {
        radius: 12
        color: AppColors.card
        border.color: AppColors.border
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            MaterialIcon {
                name: panel.status && panel.status.needsAttention ? "sync_problem" : "cloud_done"
                size: 24
                color: panel.status && panel.status.needsAttention ? AppColors.destructive : AppColors.primary
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("sync_status.title")
                font.pixelSize: AppTheme.titleSize
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            BusyIndicator {
                visible: panel.status ? panel.status.syncing : false
                running: visible
                implicitWidth: 28
                implicitHeight: 28
            }
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: panel.status ? panel.status.summary : ""
            wrapMode: Text.Wrap
            color: AppColors.foreground
        }
        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: text !== "" && panel.status && text !== panel.status.summary
            text: panel.status ? panel.status.message : ""
            wrapMode: Text.Wrap
            color: AppColors.mutedForeground
            font.pixelSize: AppTheme.smallSize
        }

        Label {
            text: qsTr("sync_status.stuck_heading")
            font.weight: Font.DemiBold
            color: AppColors.foreground
        }
        Label {
            visible: !panel.status || panel.status.stuckRows.length === 0
            text: qsTr("sync_status.nothing_stuck")
            color: AppColors.mutedForeground
        }
        ListView {
            id: stuckList
            objectName: "stuckList"
            visible: panel.status ? panel.status.stuckItems.length > 0 : false
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 260)
            clip: true
            spacing: 4
            model: panel.status ? panel.status.stuckItems : []
            ScrollBar.vertical: ScrollBar {}
            delegate: RowLayout {
                required property var modelData
                width: stuckList.width - 12
                spacing: 6
                Label {
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                    text: modelData.text
                    wrapMode: Text.Wrap
                    color: modelData.refused ? AppColors.destructive : AppColors.foreground
                    font.pixelSize: AppTheme.bodySize
                }
                Button {
                    visible: modelData.formType !== ""
                    text: qsTr("sync_status.correct")
                    flat: true
                    onClicked: panel.openForm(modelData.formType, modelData.formProps)
                }
                Button {
                    visible: panel.status.canDiscard
                    text: qsTr("sync_status.discard")
                    flat: true
                    Material.foreground: AppColors.destructive
                    onClicked: panel.status.askDiscard(modelData.outboxId)
                }
            }
        }

        ColumnLayout {
            objectName: "setAsideSection"
            visible: panel.status ? panel.status.setAsideFiles.length > 0 : false
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: qsTr("sync_status.set_aside_heading")
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: text !== ""
                text: panel.status ? panel.status.setAsideNotice : ""
                wrapMode: Text.Wrap
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.smallSize
            }
            LayoutRepeater {
                model: panel.status ? panel.status.setAsideFiles : []
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.words
                        wrapMode: Text.Wrap
                        color: AppColors.foreground
                        font.pixelSize: AppTheme.bodySize
                    }
                    Label {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: modelData.file
                        elide: Text.ElideMiddle
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.captionSize
                    }
                    // A file that does not name its company may hold another company's
                    // rows: it goes back only when asked for by itself, confirmed.
                    RowLayout {
                        visible: modelData.unknownCompany === true
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("sync_status.unknown_company")
                            wrapMode: Text.Wrap
                            color: AppColors.destructive
                            font.pixelSize: AppTheme.smallSize
                        }
                        Button {
                            text: qsTr("sync_status.put_back_here")
                            flat: true
                            onClicked: {
                                confirmUnknown.file = modelData.file
                                confirmUnknown.words = modelData.words
                                confirmUnknown.open()
                            }
                        }
                    }
                }
            }
            Button {
                visible: panel.status ? panel.status.setAsideFiles.some(f => f.unknownCompany !== true) : false
                text: qsTr("sync_status.requeue_all")
                flat: true
                onClicked: panel.status.requeueSetAside()
            }
        }

        Label {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: panel.notice !== ""
            text: panel.notice
            wrapMode: Text.Wrap
            color: AppColors.primary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                objectName: "openQueueButton"
                text: qsTr("sync_queue.open_queue")
                flat: true
                onClicked: {
                    panel.close()
                    panel.openQueue()
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                text: qsTr("sync_status.close")
                flat: true
                onClicked: panel.close()
            }
            Button {
                visible: panel.status ? panel.status.failedCount + panel.status.blockedCount > 0 : false
                text: qsTr("sync_status.retry")
                onClicked: panel.status.retryStuck()
            }
            Button {
                text: qsTr("sync_status.sync_now")
                highlighted: true
                enabled: panel.status ? !panel.status.syncing : false
                onClicked: panel.status.syncNow()
            }
        }
    }
}
