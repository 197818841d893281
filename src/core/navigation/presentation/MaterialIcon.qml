import QtQuick
import Brovan

// One Material icon by its name ("search", "receipt_long"): the icon font draws the
// name's ligature as the glyph. The icon takes exactly its square whatever the glyph's
// own advance, so layouts line icons and the labels beside them up.
Item {
    property string name: ""
    property real size: 20
    property color color: AppColors.foreground

    implicitWidth: size
    implicitHeight: size

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: parent.name
        color: parent.color
        font.family: "Material Icons"
        font.pixelSize: parent.size
        renderType: Text.QtRendering
    }
}
