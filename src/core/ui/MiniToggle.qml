import QtQuick
import QtQuick.Controls
import Brovan

// A compact on/off switch for table cells and toolbars. It keeps no state: a click
// reports the opposite value through `toggled` and the owner passes it back in.
Item {
    id: root
    property bool value: false
    property string tooltip: ""
    signal toggled(bool value)
    implicitWidth: 34 + 8
    implicitHeight: 18 + 12

    Rectangle {
        id: track
        anchors.centerIn: parent
        width: 34
        height: 18
        radius: 9
        color: root.value ? AppColors.primary : Qt.tint(AppColors.background, Qt.rgba(AppColors.foreground.r, AppColors.foreground.g, AppColors.foreground.b, 0.12))
        border.color: root.value ? AppColors.primary : AppColors.border
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Rectangle {
            width: 14
            height: 14
            radius: 7
            y: 2
            x: root.value ? parent.width - width - 2 : 2
            color: root.value ? "white" : AppColors.background
            border.color: Qt.rgba(AppColors.foreground.r, AppColors.foreground.g, AppColors.foreground.b, 0.18)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggled(!root.value)
    }
    ToolTip.visible: area.containsMouse && tooltip.length > 0
    ToolTip.delay: 300
    ToolTip.text: tooltip
}
