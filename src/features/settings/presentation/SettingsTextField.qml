import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// The text input of the settings forms: dense, filled with the background colour,
// outlined in the border colour and 1.5 points in the primary colour while focused,
// with a 10-point inner inset and an optional hint inside the empty field.
TextField {
    id: field
    property string hint: ""
    placeholderText: hint
    maximumLength: TextLimits.name
    font.pixelSize: Math.round(13 * AppTheme.textScale)
    color: AppColors.foreground
    padding: 10
    leftPadding: 10
    rightPadding: 10
    topPadding: 10
    bottomPadding: 10
    selectByMouse: true
    background: Rectangle {
        implicitHeight: 38
        radius: AppRadius.controlR
        color: AppColors.background
        border.color: field.activeFocus ? AppColors.primary : AppColors.border
        border.width: field.activeFocus ? 1.5 : 1
    }
}
