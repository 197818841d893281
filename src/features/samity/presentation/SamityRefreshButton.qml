import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// The refresh button of the samity screens: a cloud icon that runs one refresh and
// shows its outcome in the screen's snack bar; a small spinner while it runs, so a
// second refresh cannot start from it.
Item {
    id: root
    // "all", or "member", "ledger", "loan" with the record's server id.
    property string action: "all"
    property string remoteId: ""
    property string tooltip: ""
    property string emptyMessage: ""
    property var snackHost: null
    implicitWidth: runner.busy ? 18 + 32 : button.implicitWidth
    implicitHeight: button.implicitHeight

    SamityRefreshRunner {
        id: runner
        action: root.action
        remoteId: root.remoteId
        emptyMessage: root.emptyMessage
        onNotice: text => { if (root.snackHost) root.snackHost.show(text, "default") }
    }
    ToolButton {
        id: button
        objectName: "samityRefresh"
        anchors.centerIn: parent
        visible: !runner.busy
        ToolTip.visible: hovered
        ToolTip.text: root.tooltip.length > 0 ? root.tooltip : qsTr("ui_samity.refresh.tooltip")
        contentItem: MaterialIcon { name: "cloud_download"; size: 22; color: AppColors.foreground }
        onClicked: runner.run()
    }
    BusyIndicator {
        visible: runner.busy
        running: runner.busy
        anchors.centerIn: parent
        implicitWidth: 18
        implicitHeight: 18
    }
}
