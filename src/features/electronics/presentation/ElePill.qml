import QtQuick
import Brovan

// A small status pill: the label in its tone's colour, shaded until it reads there, on
// the same colour at 12 %.
Rectangle {
    id: pill
    property string label: ""
    property string tone: "muted"
    readonly property color toneColor: tones.color(tone)
    EleToneMap { id: tones }
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: height / 2
    color: Qt.alpha(toneColor, 0.12)
    Text {
        textFormat: Text.PlainText
        id: text
        anchors.centerIn: parent
        text: pill.label
        color: AppTheme.readable(pill.toneColor, Qt.tint(AppColors.card, pill.color))
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.DemiBold
    }
}
