import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's notices for the signed-in user, fetched on every opening: mark one or
// all read, run the low-stock or overdue check, reload. Online only.
Page {
    id: page
    objectName: "notificationsScreen"
    background: Rectangle { color: AppColors.canvas }

    NotificationsController {
        id: ctl
        objectName: "notificationsController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function styleFor(type) {
        if (type === "low_stock")
            return { icon: "inventory_2", color: AppColors.warning }
        if (type === "overdue" || type === "payment_due")
            return { icon: "payments", color: AppColors.destructive }
        return { icon: "notifications_none", color: AppColors.primary }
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
                    text: qsTr("auto.notifications")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
                ToolButton {
                    objectName: "markAllRead"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.mark_all_read")
                    contentItem: MaterialIcon { name: "done_all"; size: 22 }
                    onClicked: ctl.markAllRead()
                }
                ToolButton {
                    objectName: "runChecks"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.run_checks")
                    contentItem: MaterialIcon { name: "published_with_changes"; size: 22 }
                    onClicked: checksMenu.open()
                    Menu {
                        id: checksMenu
                        font.pixelSize: AppTheme.fieldSize
                        MenuItem { text: qsTr("auto.check_low_stock"); onTriggered: ctl.runCheck("low_stock") }
                        MenuItem { text: qsTr("auto.check_overdue_payment"); onTriggered: ctl.runCheck("overdue") }
                    }
                }
                ToolButton {
                    objectName: "reloadFeed"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.refresh")
                    contentItem: MaterialIcon { name: "refresh"; size: 22 }
                    onClicked: ctl.reload()
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                SkeletonList {
                    anchors.fill: parent
                    rowCount: 8
                    visible: ctl.loading && !ctl.loaded && ctl.error === ""
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.error !== ""
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "cloud_off"; size: 48; color: AppColors.mutedForeground }
                    Text { font.pixelSize: AppTheme.bodySize; Layout.alignment: Qt.AlignHCenter; text: qsTr("auto.failed_to_load_notifications"); color: AppColors.foreground }
                    Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignHCenter; text: ctl.error; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize }
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: ctl.loaded && ctl.error === "" && ctl.items.length === 0
                    MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "notifications_off"; size: 48; color: AppColors.mutedForeground }
                    Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.no_notifications"); color: AppColors.mutedForeground }
                }
                ListView {
                    objectName: "notificationList"
                    anchors.fill: parent
                    visible: ctl.error === ""
                    clip: true
                    spacing: 8
                    model: ctl.items
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Rectangle {
                        id: tile
                        required property var modelData
                        readonly property string noticeId: modelData.id
                        readonly property bool unread: !modelData.isRead
                        readonly property var style: page.styleFor(modelData.type)
                        width: ListView.view.width
                        implicitHeight: body.implicitHeight + 24
                        radius: 12
                        color: unread ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.05) : AppColors.card
                        border.color: unread ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.2) : AppColors.border
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: tile.unread ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: ctl.markRead(tile.noticeId, !tile.unread)
                        }
                        RowLayout {
                            id: body
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.margins: 12
                            spacing: 12
                            Rectangle {
                                implicitWidth: 40; implicitHeight: 40; radius: 20
                                color: Qt.rgba(tile.style.color.r, tile.style.color.g, tile.style.color.b, 0.12)
                                MaterialIcon { anchors.centerIn: parent; name: tile.style.icon; size: 20; color: tile.style.color }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.title; font.pixelSize: AppTheme.labelSize; font.weight: tile.unread ? Font.Bold : Font.Medium; color: AppColors.foreground; elide: Text.ElideRight }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; visible: tile.modelData.message !== ""; text: tile.modelData.message; font.pixelSize: AppTheme.smallSize; color: AppColors.foreground; wrapMode: Text.Wrap }
                                Text { textFormat: Text.PlainText; visible: tile.modelData.ago !== ""; text: tile.modelData.ago; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            }
                            Rectangle { visible: tile.unread; implicitWidth: 8; implicitHeight: 8; radius: 4; color: AppColors.primary }
                        }
                    }
                }
            }
        }
    }
    SnackBarHost { id: snack }
}
