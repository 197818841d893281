import QtQuick
import Brovan

// A section's title: bold 13, letter spacing 0.2, inset 2 from the left.
Text {
    textFormat: Text.PlainText
    leftPadding: 2
    color: AppColors.foreground
    font.pixelSize: AppTheme.bodySize
    font.weight: Font.Bold
    font.letterSpacing: 0.2
    elide: Text.ElideRight
}
