import QtQuick
import Brovan

// A status label as a small pill: bold text in its colour, shaded until it reads there,
// on a 12 % tint of it. The
// colour is named by its role ("muted", "accent", "purple", "success", "destructive",
// "warning", "cyan", "lightBlue"), as the order and delivery rules give it.
Rectangle {
    id: root
    property string label: ""
    property string toneName: "muted"
    readonly property color tone: toneName === "accent" ? AppTheme.toneAccent
        : toneName === "purple" ? AppTheme.tonePurple
        : toneName === "success" ? AppColors.success
        : toneName === "destructive" ? AppColors.destructive
        : toneName === "warning" ? AppColors.warning
        : toneName === "cyan" ? AppTheme.toneCyan
        : toneName === "lightBlue" ? AppTheme.toneLightBlue
        : AppColors.mutedForeground
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: height / 2
    color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)
    Text {
        textFormat: Text.PlainText
        id: text
        anchors.centerIn: parent
        text: root.label
        color: AppTheme.readable(root.tone, Qt.tint(AppColors.card, root.color))
        font.pixelSize: AppTheme.captionSize
        font.weight: Font.Bold
    }
}
