import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// What sync holds back, by name and reason: the refused rows, the rows blocked behind
// them, the file of rows a reset set aside; with "sync now", "retry" and "queue again".
Popup {
    id: panel
    property SyncStatusController status
    property string notice: ""

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(560, (parent ? parent.width : 600) - 48)
    modal: true
    focus: true
    padding: 20

    Connections {
        target: panel.status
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
            Layout.fillWidth: true
            text: panel.status ? panel.status.summary : ""
            wrapMode: Text.Wrap
            color: AppColors.foreground
        }
        Label {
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
            visible: panel.status ? panel.status.stuckRows.length > 0 : false
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 220)
            clip: true
            spacing: 4
            model: panel.status ? panel.status.stuckRows : []
            ScrollBar.vertical: ScrollBar {}
            delegate: Label {
                required property string modelData
                required property int index
                width: stuckList.width - 12
                text: modelData
                wrapMode: Text.Wrap
                color: index < (panel.status ? panel.status.failedCount : 0) ? AppColors.destructive : AppColors.foreground
                font.pixelSize: AppTheme.bodySize
            }
        }

        ColumnLayout {
            visible: panel.status ? panel.status.setAsideFile !== "" : false
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: qsTr("sync_status.set_aside_heading")
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            Label {
                Layout.fillWidth: true
                text: panel.status ? panel.status.setAsideNotice : ""
                wrapMode: Text.Wrap
                color: AppColors.foreground
                font.pixelSize: AppTheme.bodySize
            }
            Button {
                text: qsTr("sync_status.requeue")
                flat: true
                onClicked: panel.status.requeueSetAside()
            }
        }

        Label {
            Layout.fillWidth: true
            visible: panel.notice !== ""
            text: panel.notice
            wrapMode: Text.Wrap
            color: AppColors.primary
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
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
