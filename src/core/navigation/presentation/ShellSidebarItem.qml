import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One row of the sidebar: icon and label (icon alone when collapsed), highlighted when
// selected, a light fill while hovered.
ItemDelegate {
    id: item
    property string iconName: ""
    property string label: ""
    property bool selected: false
    property bool indented: false
    property bool collapsed: false
    property string shortcutHint: ""
    property Component trailing: null

    implicitHeight: collapsed ? 40 : 40
    hoverEnabled: true
    padding: 0
    leftPadding: collapsed ? 0 : (indented ? 32 : 12)
    rightPadding: collapsed ? 0 : 8

    ToolTip.visible: hovered && (collapsed ? label !== "" : shortcutHint !== "")
    ToolTip.delay: collapsed ? 300 : 400
    ToolTip.text: collapsed ? label : shortcutHint

    background: Rectangle {
        radius: 8
        color: item.selected ? Qt.alpha(AppColors.primary, 0.12)
                             : item.hovered ? Qt.alpha("white", AppColors.isDark ? 0.06 : 0.55) : "transparent"
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    contentItem: RowLayout {
        spacing: 12
        MaterialIcon {
            Layout.alignment: item.collapsed ? Qt.AlignHCenter : Qt.AlignVCenter
            Layout.fillWidth: item.collapsed
            name: item.iconName
            size: 20
            color: item.selected ? AppColors.primary : AppColors.foreground
        }
        Label {
            visible: !item.collapsed
            Layout.fillWidth: true
            text: item.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: item.selected ? AppColors.primary : AppColors.foreground
            font.pixelSize: AppTheme.bodySize
            font.weight: item.selected ? Font.Bold : Font.Medium
        }
        Loader {
            visible: !item.collapsed && item.trailing !== null
            sourceComponent: item.trailing
        }
    }
}
