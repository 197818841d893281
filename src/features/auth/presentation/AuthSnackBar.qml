import QtQuick
import QtQuick.Controls
import Brovan

// The sign-in screens' messages at the bottom of the page: errors on the destructive
// colour, successes on the success colour; a new message waits behind a shown one.
Item {
    id: host
    anchors.fill: parent

    property var queue: []

    function show(text, success) {
        queue.push({ text: text, success: success })
        if (!bar.opened)
            next()
    }
    function next() {
        if (queue.length === 0)
            return
        const m = queue.shift()
        label.text = m.text
        bar.success = m.success
        bar.open()
        timer.restart()
    }

    Popup {
        id: bar
        property bool success: false
        x: (host.width - width) / 2
        y: host.height - height - 24
        width: Math.min(560, host.width - 48)
        padding: 14
        closePolicy: Popup.NoAutoClose
        background: Rectangle {
            radius: AppTheme.snackRadius
            // Shades of the two colours that white text reads on (4.5 : 1).
            color: AppTheme.readable(bar.success ? AppColors.success : AppColors.destructive, AppTheme.onPrimary)
        }
        contentItem: Label {
            id: label
            color: AppTheme.onPrimary
            wrapMode: Text.Wrap
            font.pixelSize: AppTheme.labelSize
        }
        onClosed: host.next()
    }
    Timer {
        id: timer
        interval: 3500
        onTriggered: bar.close()
    }
}
