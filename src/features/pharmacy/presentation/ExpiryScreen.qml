import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The batches with stock that expire within 90 days (expired ones first), read when
// the screen opens; each delegate asks for its own tile.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    PharmacyExpiryController { id: ctl }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.expiry_warning"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 900
        ColumnLayout {
            anchors.fill: parent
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
                icon: "check_circle"
                message: qsTr("auto.no_batch_expires_within_90_day")
            }
            ListView {
                objectName: "expiryList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.count > 0
                clip: true
                spacing: 8
                model: ctl.count
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: PharmacyBatchTile {
                    required property int index
                    width: ListView.view.width
                    // Made again at every read of the list: count is signalled with it.
                    batch: ctl.count >= 0 ? ctl.row(index) : ({})
                }
            }
        }
    }
}
