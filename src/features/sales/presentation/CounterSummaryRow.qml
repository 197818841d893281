import QtQuick
import QtQuick.Layouts
import Brovan

// One label and value row of the counter's totals and of its sale dialogs.
RowLayout {
    id: root
    property string label: ""
    property string value: ""
    property bool bold: false
    property color valueColor: AppColors.foreground
    Layout.fillWidth: true
    spacing: 8
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.bold ? AppColors.foreground : AppColors.mutedForeground
        font.pixelSize: root.bold ? AppTheme.subtitleSize : AppTheme.smallSize
        font.bold: root.bold
    }
    Text {
        textFormat: Text.PlainText
        text: root.value
        color: root.valueColor
        font.pixelSize: root.bold ? AppTheme.subtitleSize : AppTheme.smallSize
        font.bold: root.bold
    }
}
