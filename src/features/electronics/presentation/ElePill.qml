import QtQuick
import Brovan

// A small status pill: the label in its tone's colour on the same colour at 12 %.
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
        color: pill.toneColor
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.DemiBold
    }
}
