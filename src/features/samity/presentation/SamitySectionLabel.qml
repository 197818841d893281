import QtQuick
import QtQuick.Layouts
import Brovan

// Opens a group of fields in a samity form.
Text {
    textFormat: Text.PlainText
    Layout.fillWidth: true
    Layout.topMargin: 8
    Layout.bottomMargin: 4
    font.pixelSize: AppTheme.smallSize
    font.bold: true
    color: AppColors.mutedForeground
}
