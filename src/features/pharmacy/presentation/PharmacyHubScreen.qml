import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The pharmacy: every batch (earliest expiry first), the banner of batches expiring
// within 30 days (read when the hub opens), the expiry list and a new batch.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    PharmacyHubController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    function openAddBatch() { addSheet.openFresh() }
    function openExpiry() {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl("ExpiryScreen.qml"))
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.pharmacy"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            ToolButton {
                objectName: "expiryAlert"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.expiry_alert")
                contentItem: MaterialIcon { name: "warning_amber"; size: 22; color: AppColors.warning }
                onClicked: page.openExpiry()
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            spacing: 16
            Rectangle {
                objectName: "expiryBanner"
                Layout.fillWidth: true
                visible: ctl.expiringCount > 0
                implicitHeight: 52
                radius: 12
                color: Qt.alpha(AppColors.destructive, 0.10)
                border.color: Qt.alpha(AppColors.destructive, 0.30)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 10
                    spacing: 10
                    MaterialIcon { name: "warning"; size: 20; color: AppColors.destructive }
                    Text { textFormat: Text.PlainText; objectName: "bannerText"; Layout.fillWidth: true; text: I18n.fill(qsTr("ui_pharmacy.expiring_banner"), { count: ctl.expiringCount }); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.destructive }
                    MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.destructive }
                }
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: page.openExpiry() }
            }
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 6 }
            ErrorRetry {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.reload()
            }
            EmptyState {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                icon: "medication"
                message: qsTr("auto.there_is_no_batch")
            }
            GridView {
                id: grid
                objectName: "batchGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.count > 0
                clip: true
                readonly property int columns: Math.max(1, Math.ceil(width / 372))
                cellWidth: width / columns
                cellHeight: Math.min(360, cellWidth) / 2.4 + 12
                model: ctl.count
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: Item {
                    required property int index
                    width: grid.cellWidth
                    height: grid.cellHeight
                    PharmacyBatchTile {
                        x: 6; y: 6
                        width: Math.min(360, parent.width - 12)
                        height: parent.height - 12
                        batch: ctl.count >= 0 ? ctl.row(index) : ({})
                    }
                }
            }
        }
    }

    RoundButton {
        objectName: "newBatch"
        visible: addSheet.canManage
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        highlighted: true
        radius: 24
        height: 48
        width: fabRow.implicitWidth + 40
        contentItem: Row {
            id: fabRow
            spacing: 8
            MaterialIcon { name: "add"; size: 20; color: "white"; anchors.verticalCenter: parent.verticalCenter }
            Text { text: qsTr("auto.new_batch"); color: "white"; font.bold: true; font.pixelSize: AppTheme.bodySize; anchors.verticalCenter: parent.verticalCenter }
        }
        onClicked: addSheet.openFresh()
    }

    PharmacyAddBatchSheet { id: addSheet }

    SnackBarHost { id: snack }
}
