import QtQuick
import Brovan

// A placeholder block whose colour pulses between border and background colour
// (1100 ms forth and back); the pulse stops while the box is not visible.
Rectangle {
    id: root
    property real pulse: 0
    implicitWidth: 80
    implicitHeight: 12
    radius: 6
    color: Qt.tint(AppColors.border, Qt.rgba(AppColors.background.r, AppColors.background.g, AppColors.background.b, pulse))
    SequentialAnimation on pulse {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1100; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1; to: 0; duration: 1100; easing.type: Easing.InOutQuad }
    }
}
