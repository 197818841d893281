import QtQuick
import QtQuick.Controls
import Brovan

// The desktop scroll bar of every vertical list: always shown and grabbable, thin,
// with a thumb that darkens while hovered and while dragged. Use it as
//   ScrollBar.vertical: DesktopScrollBar {}
// Horizontal strips (chips, tabs) get no scroll bar.
ScrollBar {
    id: bar
    orientation: Qt.Vertical
    policy: ScrollBar.AlwaysOn
    padding: AppTheme.scrollbarMargin
    minimumSize: 0.06

    contentItem: Rectangle {
        implicitWidth: AppTheme.scrollbarThickness
        implicitHeight: AppTheme.scrollbarThickness
        radius: AppTheme.scrollbarRadius
        visible: bar.size < 1.0
        color: bar.pressed ? AppTheme.scrollThumbPressed
                           : bar.hovered ? AppTheme.scrollThumbHovered : AppTheme.scrollThumb
    }
    background: Item {
        implicitWidth: AppTheme.scrollbarThickness + 2 * AppTheme.scrollbarMargin
    }
}
