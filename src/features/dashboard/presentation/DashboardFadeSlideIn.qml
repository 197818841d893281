import QtQuick

// A dashboard section's entrance: after `delay` ms it fades in and slides up from 6 %
// of its height below, over 420 ms, easing out. Removed before the delay has passed,
// it never starts.
Item {
    id: root
    property int delay: 0
    default property alias content: holder.data
    implicitHeight: holder.childrenRect.height
    implicitWidth: holder.childrenRect.width
    property real progress: 0

    Item {
        id: holder
        width: root.width
        height: childrenRect.height
        opacity: root.progress
        transform: Translate { y: (1 - root.progress) * 0.06 * holder.height }
    }
    NumberAnimation {
        id: play
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 420
        easing.type: Easing.OutCubic
    }
    Timer {
        interval: Math.max(1, root.delay)
        running: true
        onTriggered: play.start()
    }
}
