import QtQuick
import Brovan

// A pill: the label in the colour on a 14 % tint of it, the colour shaded in its hue
// until it reads on the tint (a status colour on its own tint is about 2 : 1). A
// record's status code given as `code` is shown through the status label table.
Rectangle {
    id: root
    property string code: ""
    property string label: code !== "" ? StatusLabel.text(code) + StatusLabel.redraw : ""
    property color tone: AppColors.primary
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
    Text {
        textFormat: Text.PlainText
        id: text
        anchors.centerIn: parent
        text: root.label
        color: AppTheme.readable(root.tone, Qt.tint(AppColors.card, root.color))
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.DemiBold
    }
}
