import QtQuick
import Brovan

// A warning banner of the sale form: the colour tints the box (10 %) and its outline
// (40 %); the sign and the text are in the colour.
Rectangle {
    id: root
    property color tone: AppColors.warning
    property string text: ""
    visible: text.length > 0
    width: parent ? parent.width : 0
    implicitHeight: visible ? body.implicitHeight + 20 : 0
    radius: 10
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.10)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.40)
    Row {
        id: body
        x: 12
        y: 10
        width: root.width - 24
        spacing: 8
        Text { textFormat: Text.PlainText; text: "\u26A0\uFE0F"; font.pixelSize: AppTheme.bodySize }
        Text {
            textFormat: Text.PlainText
            width: body.width - 30
            text: root.text
            wrapMode: Text.Wrap
            color: root.tone
            font.pixelSize: AppTheme.bodySize
        }
    }
}
