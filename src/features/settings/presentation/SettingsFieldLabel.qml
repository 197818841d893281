import QtQuick
import Brovan

// The label of a settings field: 12-point semibold in the foreground colour.
Text {
    textFormat: Text.PlainText
    font.pixelSize: Math.round(12 * AppTheme.textScale)
    font.weight: Font.DemiBold
    color: AppColors.foreground
    wrapMode: Text.Wrap
}
