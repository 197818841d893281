import QtQuick
import QtQuick.Layouts
import Brovan

// A card taking an equal share of its row: a muted label above a bold value. The
// bundled fonts draw every digit at one width (Qt 6.4 has no font feature switches),
// so the digits of tiles side by side line up.
AppCard {
    id: root
    property string label: ""
    property string value: ""
    property color tone: AppColors.foreground
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    // The height from the two texts themselves: a positioner's implicit height is
    // only known after its next layout pass, and a row of tiles laid out before that
    // (a language switch redraws every text) kept them as thin bars with the figures
    // spilling out below.
    implicitHeight: labelText.implicitHeight + 4 + valueText.implicitHeight + 2 * padding
    Text {
        textFormat: Text.PlainText
        id: labelText
        width: parent.width
        text: root.label
        font.pixelSize: AppTheme.smallSize
        color: AppColors.mutedForeground
        elide: Text.ElideRight
    }
    Text {
        textFormat: Text.PlainText
        id: valueText
        objectName: "statValue"
        y: labelText.implicitHeight + 4
        width: parent.width
        text: root.value
        font.pixelSize: AppTheme.titleLargeSize
        // A narrow tile shrinks the figure rather than cutting it.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: AppTheme.smallSize
        font.bold: true
        color: root.tone
        elide: Text.ElideRight
    }
}
