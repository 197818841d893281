import QtQuick
import QtQuick.Layouts
import Brovan

// One summary line: the label at the left and the money amount at the right.
RowLayout {
    id: root
    property string label: ""
    property real amount: 0
    property bool bold: false
    property color tone: AppColors.foreground
    Layout.fillWidth: true
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.label
        font.pixelSize: root.bold ? AppTheme.bodyLargeSize : AppTheme.bodySize
        font.bold: root.bold
        color: AppColors.foreground
    }
    Text {
        textFormat: Text.PlainText
        text: Fmt.money(root.amount)
        font.pixelSize: root.bold ? AppTheme.subtitleSize : AppTheme.bodySize
        font.bold: true
        color: root.tone
    }
}
