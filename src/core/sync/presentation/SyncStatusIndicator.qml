import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The sidebar's sync line: how many rows are unsent, refused and blocked (or the last
// run's summary); a click opens the panel that names them and offers the actions.
ShellSidebarItem {
    id: indicator
    objectName: "syncStatusIndicator"
    property SyncStatusController status: SyncStatusController {}
    // The panel asked for the whole queue's page.
    signal openQueue()

    // Offline is said as such: no tick while the server cannot be reached.
    iconName: status.syncing ? "sync" : (status.offline ? "cloud_off" : (status.needsAttention ? "sync_problem" : "cloud_done"))
    label: status.summary
    // A run's summary ("↑ 3 uploaded, ↓ 12 downloaded") is longer than a menu entry,
    // and more so in Bengali: it takes two lines rather than losing what it says.
    labelLines: 2
    onClicked: {
        status.refresh()
        panel.open()
    }
    trailing: Component {
        Rectangle {
            visible: indicator.status.failedCount + indicator.status.blockedCount > 0
            implicitWidth: badge.implicitWidth + 10
            implicitHeight: 20
            radius: 10
            color: AppColors.destructive
            Label {
                textFormat: Text.PlainText
                id: badge
                anchors.centerIn: parent
                text: Fmt.count(indicator.status.failedCount + indicator.status.blockedCount)
                color: "white"
                font.pixelSize: AppTheme.captionSize
                font.bold: true
            }
        }
    }

    SyncStatusPanel {
        id: panel
        status: indicator.status
        onOpenQueue: indicator.openQueue()
    }
}
