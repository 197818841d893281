import QtQuick
import Brovan

// A card that shrinks to 0.97 while pressed (120 ms, easing out) and runs `tapped` on
// a completed click; without a handler the press still shows.
Rectangle {
    id: root
    property bool pressed: mouse.pressed
    property color fill: AppColors.card
    property color edge: AppColors.border
    signal tapped()
    color: fill
    border.color: edge
    border.width: 1
    radius: 14
    scale: pressed ? 0.97 : 1.0
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
