import QtQuick
import Brovan

// A pill-shaped label: bold small text in its colour (shaded in its hue until it reads
// there) on a 12 % tint of it, or on the fill it is given.
Rectangle {
    id: root
    property string text: ""
    property color tone: AppColors.primary
    property color fill: Qt.alpha(tone, 0.12)
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    radius: AppRadius.pillR
    color: fill
    Text {
        textFormat: Text.PlainText
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppTheme.readable(root.tone, Qt.tint(AppColors.card, root.fill))
        elide: Text.ElideRight
        width: Math.min(implicitWidth, 360)
    }
}
