import QtQuick
import Brovan

// One Material icon by its name ("search", "receipt_long"): the icon font draws the
// name's ligature as the glyph.
Text {
    property string name: ""
    property real size: 20

    text: name
    color: AppColors.foreground
    font.family: "Material Icons"
    font.pixelSize: size
    // A glyph's own advance differs from icon to icon; layouts size by the implicit
    // width, so every icon takes exactly its square and labels beside them line up.
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
