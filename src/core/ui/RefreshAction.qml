import QtQuick
import QtQuick.Controls
import Brovan

// A refresh button. `refresh` is called on a press; when it returns a promise, a
// small spinner stands in place of the icon and presses are ignored until the promise
// settles (a rejection is passed on through `failed`). An action that returns no
// promise shows no spinner.
ToolButton {
    id: root
    property var refresh: null
    property bool running: false
    signal failed(var error)
    contentItem: MaterialIcon {
        name: "refresh"
        size: 20
        visible: !root.running
        color: root.enabled ? AppColors.foreground : AppColors.mutedForeground
    }
    enabled: !running
    ToolTip.visible: hovered
    ToolTip.delay: 300
    ToolTip.text: qsTr("auto.refresh")
    BusyIndicator {
        anchors.centerIn: parent
        width: 20
        height: 20
        running: root.running
        visible: root.running
    }
    function trigger() {
        if (running || typeof refresh !== "function")
            return
        const result = refresh()
        if (result && typeof result.then === "function") {
            running = true
            result.then(function () { root.running = false },
                        function (error) { root.running = false; root.failed(error) })
        }
    }
    onClicked: trigger()
}
