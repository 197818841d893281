import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One row of the sidebar: icon and label (icon alone when collapsed), highlighted when
// selected, a light fill while hovered. `labelLines` lets a label that reports something
// (the sync line) wrap instead of losing its end.
ItemDelegate {
    id: item
    property string iconName: ""
    property string label: ""
    property bool selected: false
    property bool indented: false
    property bool collapsed: false
    property string shortcutHint: ""
    property Component trailing: null
    property int labelLines: 1

    implicitHeight: collapsed || labelLines === 1 ? 40 : Math.max(40, labelText.implicitHeight + 8)
    hoverEnabled: true
    padding: 0
    leftPadding: collapsed ? 0 : (indented ? 32 : 12)
    rightPadding: collapsed ? 0 : 8

    ToolTip.visible: hovered && (collapsed ? label !== "" : shortcutHint !== "")
    ToolTip.delay: collapsed ? 300 : 400
    ToolTip.text: collapsed ? label : shortcutHint

    // The selected entry's ink: the brand's blue, shaded just enough to be read on its
    // tint over the sidebar (the plain blue stood out 2.8 : 1 there).
    readonly property color selectedInk: AppTheme.readable(AppColors.primary, Qt.tint(AppColors.chrome, Qt.alpha(AppColors.primary, 0.12)))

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
            color: item.selected ? item.selectedInk : AppColors.foreground
        }
        Label {
            textFormat: Text.PlainText
            id: labelText
            visible: !item.collapsed
            Layout.fillWidth: true
            text: item.label
            elide: Text.ElideRight
            wrapMode: item.labelLines > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: item.labelLines
            color: item.selected ? item.selectedInk : AppColors.foreground
            // A report in two lines is set smaller than a menu entry's name.
            font.pixelSize: item.labelLines > 1 ? AppTheme.captionSize : AppTheme.bodySize
            font.weight: item.selected ? Font.Bold : Font.Medium
        }
        Loader {
            visible: !item.collapsed && item.trailing !== null
            sourceComponent: item.trailing
        }
    }
}
