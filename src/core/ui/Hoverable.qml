import QtQuick

// Tracks whether the pointer is over it (`hovered`); the cursor is the given one.
Item {
    id: root
    property alias hovered: area.containsMouse
    property int cursorShape: Qt.ArrowCursor
    default property alias content: inner.data
    implicitWidth: inner.childrenRect.width
    implicitHeight: inner.childrenRect.height
    Item {
        id: inner
        anchors.fill: parent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        cursorShape: root.cursorShape
    }
}
