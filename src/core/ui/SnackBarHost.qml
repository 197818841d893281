import QtQuick
import QtQuick.Controls
import Brovan

// Snack bars at the bottom of the window (Qt's Material style has none). One shows
// at a time: `show(text, kind, ms)` replaces the current one; kind "success" and
// "error" take the success and destructive colours. The host also shows what C++ work
// (exports, attachments) posts to `Snacks` while it is attached.
Item {
    id: root
    property string text: ""
    property string kind: "default"
    readonly property bool showing: bar.opacity > 0
    anchors.fill: parent
    z: 1000

    function show(message, messageKind, durationMs) {
        text = message
        kind = messageKind || "default"
        timer.interval = durationMs > 0 ? durationMs : 4000
        bar.opacity = 1
        timer.restart()
    }
    function hide() {
        timer.stop()
        bar.opacity = 0
    }

    Timer { id: timer; onTriggered: root.hide() }
    Connections {
        target: Snacks
        function onShowRequested(message, messageKind, durationMs) { root.show(message, messageKind, durationMs) }
        function onHideRequested() { root.hide() }
    }
    Component.onCompleted: Snacks.attach()
    Component.onDestruction: Snacks.detach()
    Rectangle {
        id: bar
        objectName: "snackBar"
        opacity: 0
        visible: opacity > 0
        // Top right, below the page's tool bar: at the bottom it sat over the dialogs'
        // and forms' own buttons (Cancel, Complete, Save).
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.top: parent.top
        anchors.topMargin: 72
        width: Math.min(parent.width - 48, 460, Math.max(320, label.implicitWidth + 48))
        height: label.implicitHeight + 24
        radius: AppTheme.snackRadius
        // The status colours in a shade white text reads on (the success green and the
        // warning amber are too pale under it as they are).
        color: root.kind === "success" ? AppTheme.readable(AppColors.success, label.color)
            : root.kind === "error" ? AppTheme.readable(AppColors.destructive, label.color)
            : root.kind === "warning" ? AppTheme.readable(AppColors.warning, label.color) : AppColors.inkNavy
        Behavior on opacity { NumberAnimation { duration: 150 } }
        Text {
            textFormat: Text.PlainText
            id: label
            anchors.fill: parent
            anchors.margins: 12
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            text: root.text
            color: "white"
            font.pixelSize: AppTheme.snackTextSize
            wrapMode: Text.WordWrap
            verticalAlignment: Text.AlignVCenter
        }
        MouseArea { anchors.fill: parent; onClicked: root.hide() }
    }
}
