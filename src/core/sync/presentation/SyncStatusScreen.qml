import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The whole outbox as the user sees it: how many rows wait, when the last sync ran and
// what it said, "sync now", and every row not yet accepted, newest first, with its
// age, state and last error; a failed row can be retried, and any row not being sent
// discarded after a question that names every row going with it (a record's creation
// takes the record's later rows along). The counts are the sidebar line's own.
Page {
    id: page
    objectName: "syncStatusScreen"
    property SyncStatusController status: SyncStatusController {}
    background: Rectangle { color: AppColors.canvas }

    // One positional number, as ASCII digits, for the relative-time keys.
    function timeAgo(t) {
        if (!t)
            return ""
        const secs = Math.floor((Date.now() - new Date(t).getTime()) / 1000)
        if (secs < 60)
            return qsTr("auto.just_now")
        const mins = Math.floor(secs / 60)
        if (mins < 60)
            return I18n.fill(qsTr("auto.minutes_ago"), { count: Fmt.count(mins) })
        const hours = Math.floor(mins / 60)
        if (hours > 23)
            return I18n.fill(qsTr("auto.days_ago", "", Math.floor(hours / 24)), { count: Fmt.count(Math.floor(hours / 24)) })
        return I18n.fill(qsTr("auto.hours_ago"), { count: Fmt.count(hours) })
    }

    Connections {
        target: page.status
        function onDiscardAsked(outboxId, names, outboxIds) {
            discardDialog.names = names
            discardDialog.ids = outboxIds
            discardDialog.open()
        }
        function onDiscarded(count) {
            if (count > 0)
                snack.show(qsTr("sync_queue.discarded"), "success")
            else if (count < 0)
                snack.show(qsTr("sync_queue.discard_failed"), "error")
        }
    }

    ContentWidth {
        id: frame
        anchors.fill: parent
        maxWidth: 1100
        ColumnLayout {
            width: parent.width
            height: frame.height
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Text {
                    Layout.fillWidth: true
                    text: qsTr("auto.sync_status")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                ToolButton {
                    objectName: "queueMenuButton"
                    contentItem: MaterialIcon { name: "more_vert"; size: 22 }
                    onClicked: headerMenu.open()
                    Menu {
                        id: headerMenu
                        font.pixelSize: AppTheme.fieldSize
                        MenuItem { text: qsTr("auto.retry_failures"); onTriggered: page.status.retryAll() }
                        MenuItem { text: qsTr("auto.delete_synced"); onTriggered: page.status.deleteSynced() }
                    }
                }
            }

            Rectangle {
                objectName: "syncStatusCard"
                readonly property bool allSynced: page.status.queueReady && page.status.pendingCount === 0
                Layout.fillWidth: true
                implicitHeight: 96
                radius: 16
                color: AppColors.success
                gradient: allSynced ? null : cardGradient
                Gradient {
                    id: cardGradient
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppColors.primary }
                    GradientStop { position: 1; color: "#7c3aed" }
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 16
                    MaterialIcon { name: parent.parent.allSynced ? "cloud_done" : "cloud_sync"; size: 40; color: "white" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Text {
                            textFormat: Text.PlainText
                            objectName: "pendingLine"
                            text: page.status.queueError !== "" ? qsTr("ui_sync.error")
                                  : !page.status.queueReady ? "..."
                                  : page.status.pendingCount > 0 ? I18n.fill(qsTr("auto.pending_items", "", page.status.pendingCount), { count: page.status.pendingCount })
                                  : qsTr("auto.all_synced")
                            color: "white"
                            font.pixelSize: AppTheme.titleLargeSize
                            font.bold: true
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: isNaN(page.status.lastSyncedAt.getTime()) ? qsTr("auto.never_synced")
                                  : I18n.fill(qsTr("auto.last_synced"), { time: page.timeAgo(page.status.lastSyncedAt) })
                            color: Qt.rgba(1, 1, 1, 0.7)
                            font.pixelSize: AppTheme.smallSize
                        }
                    }
                }
            }

            Button {
                objectName: "syncNowButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                highlighted: true
                enabled: !page.status.syncing
                text: page.status.syncing ? qsTr("auto.syncing") : qsTr("auto.sync_now")
                icon.source: ""
                onClicked: page.status.syncNowForced()
            }

            Text {
                textFormat: Text.PlainText
                objectName: "syncMessage"
                Layout.fillWidth: true
                visible: page.status.message !== ""
                text: page.status.message
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                font.weight: Font.DemiBold
                color: page.status.messageIsProblem ? AppColors.destructive : AppColors.foreground
            }

            Text {
                text: qsTr("auto.transaction_queue")
                font.pixelSize: AppTheme.labelSize
                font.bold: true
                color: AppColors.foreground
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonList {
                    anchors.fill: parent
                    rowCount: 8
                    visible: !page.status.queueReady && page.status.queueError === ""
                }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    anchors.centerIn: parent
                    visible: page.status.queueError !== ""
                    text: page.status.queueError
                    color: AppColors.destructive
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: page.status.queueReady && page.status.queue.length === 0
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "cloud_done"; size: 48; color: AppColors.success }
                    Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.queue_empty_all_synced"); color: AppColors.mutedForeground }
                }
                ListView {
                    id: list
                    objectName: "queueList"
                    anchors.fill: parent
                    clip: true
                    spacing: 6
                    model: page.status.queue
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Rectangle {
                        id: tile
                        required property var modelData
                        // The row's id is taken now: its actions act on this row, whatever
                        // the list holds when they are chosen.
                        readonly property var rowId: modelData.id
                        readonly property bool failed: modelData.status === "failed"
                        readonly property bool showError: modelData.lastError !== "" && (failed || modelData.retryCount >= 1)
                        width: ListView.view.width
                        implicitHeight: rowContent.implicitHeight + 20
                        radius: 12
                        color: AppColors.card
                        border.color: failed ? Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.4) : AppColors.border
                        RowLayout {
                            id: rowContent
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.margins: 12
                            spacing: 12
                            Rectangle {
                                readonly property color tone: tile.modelData.operation === "DELETE" ? AppColors.destructive : AppColors.primary
                                implicitWidth: 36; implicitHeight: 36; radius: 18
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.1)
                                MaterialIcon {
                                    anchors.centerIn: parent
                                    name: tile.modelData.operation === "DELETE" ? "delete" : "upload"
                                    size: 18
                                    color: parent.tone
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text {
                                    textFormat: Text.PlainText
                                    text: tile.modelData.entityType + " (" + tile.modelData.operation + ")"
                                    font.pixelSize: AppTheme.labelSize
                                    font.weight: Font.DemiBold
                                    color: AppColors.foreground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: "ID: " + (tile.modelData.localId === undefined || tile.modelData.localId === null ? "" : tile.modelData.localId)
                                          + " · " + I18n.fill(qsTr("sync_queue.queued_at"), { time: page.timeAgo(tile.modelData.createdAt) })
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.mutedForeground
                                }
                                Text {
                                    visible: tile.failed
                                    text: qsTr("sync_queue.not_accepted")
                                    font.pixelSize: AppTheme.smallSize
                                    font.weight: Font.DemiBold
                                    color: AppColors.destructive
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    objectName: "rowError"
                                    Layout.fillWidth: true
                                    visible: tile.showError
                                    text: tile.modelData.lastError
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.destructive
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 3
                                    elide: Text.ElideRight
                                }
                            }
                            BusyIndicator {
                                visible: tile.modelData.status === "syncing"
                                running: visible
                                implicitWidth: 24
                                implicitHeight: 24
                            }
                            ToolButton {
                                visible: tile.modelData.status !== "syncing"
                                contentItem: MaterialIcon {
                                    name: tile.failed ? "error_outline" : "pending_actions"
                                    size: 20
                                    color: tile.failed ? AppColors.destructive : AppColors.mutedForeground
                                }
                                onClicked: rowMenu.open()
                                Menu {
                                    id: rowMenu
                                    font.pixelSize: AppTheme.fieldSize
                                    MenuItem {
                                        visible: tile.failed
                                        height: visible ? implicitHeight : 0
                                        text: qsTr("sync_queue.retry_one")
                                        onTriggered: page.status.retryOne(tile.rowId)
                                    }
                                    MenuItem {
                                        visible: page.status.canDiscard
                                        height: visible ? implicitHeight : 0
                                        text: qsTr("sync_queue.discard")
                                        Material.foreground: AppColors.destructive
                                        onTriggered: page.status.askDiscard(tile.rowId)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: discardDialog
        objectName: "discardDialog"
        property var names: []
        property var ids: []
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(520, page.width - 48)
        title: qsTr("sync_queue.discard_title")
        ColumnLayout {
            width: parent.width
            spacing: 8
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: AppColors.foreground
                text: qsTr("sync_queue.discard_body") + " "
                      + I18n.fill(qsTr("sync_queue.discard_count"), { count: Fmt.count(discardDialog.ids.length) })
            }
            LayoutRepeater {
                model: discardDialog.names
                delegate: Text {
                    textFormat: Text.PlainText
                    required property var modelData
                    Layout.fillWidth: true
                    text: "• " + modelData
                    wrapMode: Text.Wrap
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.smallSize
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("sync_queue.keep")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "confirmDiscardButton"
                text: qsTr("sync_queue.discard")
                flat: true
                Material.foreground: AppColors.destructive
                enabled: discardDialog.ids.length > 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: page.status.discard(ids)
    }

    SnackBarHost { id: snack }
}
