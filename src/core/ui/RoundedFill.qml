import QtQuick
import Brovan

// A rounded rectangle (a radius, a border, one colour or a horizontal gradient), sized like
// a Rectangle: by its width and height, with no size of its own for a layout. Drawn as a
// picture of itself (RoundedFillPicture: the pixels a Rectangle with those settings draws)
// through the GPU program the page's pictures use, where a Rectangle with a radius takes a
// program of its own: on a software GPU every program the first frame uses is compiled
// before that frame shows. Under Qt Quick's software renderer, which builds no GPU
// programs and paints its own edges, it is a Rectangle.
Item {
    id: fill
    property alias color: picture.color
    property alias radius: picture.radius
    property alias borderColor: picture.borderColor
    property alias borderWidth: picture.borderWidth
    // In place of the colour: [[position, colour], …] from left (0) to right (1).
    property alias gradientStops: picture.gradientStops

    RoundedFillPicture {
        id: picture
        anchors.fill: parent
    }

    // Made once the renderer is known (an item learns it when it enters its window).
    readonly property bool _software: GraphicsInfo.api === GraphicsInfo.Software
    property Item _rectangle: null
    on_SoftwareChanged: _makeRectangle()
    Component.onCompleted: _makeRectangle()
    function _makeRectangle() {
        if (!_software || _rectangle)
            return
        _rectangle = rectangle.createObject(fill)
        // A Rectangle of a transparent colour draws nothing, its gradient neither.
        if (gradientStops.length > 0) {
            _rectangle.color = "white"
            _rectangle.gradient = Qt.createQmlObject("import QtQuick\nGradient { orientation: Gradient.Horizontal\n"
                + gradientStops.map(s => "GradientStop { position: " + Number(s[0]) + "; color: \"" + Qt.color(s[1]) + "\" }").join("\n")
                + " }", _rectangle, "RoundedFillGradient")
        }
    }
    Component {
        id: rectangle
        Rectangle {
            // Made after the children the page gave the fill: below them all the same.
            z: -1
            anchors.fill: parent
            radius: fill.radius
            color: fill.color
            border.color: fill.borderColor
            border.width: fill.borderWidth
        }
    }
}
