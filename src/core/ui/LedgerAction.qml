import QtQuick
import QtQuick.Controls
import Brovan

// A compact icon action with a tooltip after 300 ms. Its optional `label` names the
// action for assistive tools and is the tooltip when no other is given; a disabled
// action is dimmed and takes no tap.
Item {
    id: root
    property string icon: "more_horiz" // a Material icon name
    property string label: ""
    property string tooltip: ""
    readonly property string tipText: tooltip.length > 0 ? tooltip : label
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: label.length > 0 ? label : tooltip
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
    ToolTip.visible: area.containsMouse && tipText.length > 0
    ToolTip.delay: 300
    ToolTip.text: tipText
}
