import QtQuick

// Its content at the top centre, no wider than `maxWidth`.
Item {
    id: root
    property real maxWidth: 1400
    default property alias content: inner.data
    implicitHeight: inner.childrenRect.height
    Item {
        id: inner
        width: Math.min(root.width, root.maxWidth)
        height: root.height
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
    }
}
