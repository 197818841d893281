import QtQuick
import QtQuick.Controls
import Brovan

// A compact icon action with a tooltip after 300 ms and no label.
Item {
    id: root
    property string icon: "more_horiz" // a Material icon name
    property string tooltip: ""
    property color tone: AppColors.mutedForeground
    signal tapped()
    implicitWidth: 28
    implicitHeight: 28
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: area.containsMouse ? Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.12) : "transparent"
    }
    MaterialIcon {
        anchors.centerIn: parent
        name: root.icon
        size: 16
        color: root.tone
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
    ToolTip.visible: area.containsMouse && tooltip.length > 0
    ToolTip.delay: 300
    ToolTip.text: tooltip
}
