import QtQuick

// A plain rectangle of one colour (no radius, no border), sized like a Rectangle: by its
// width and height, with no size of its own for a layout. Drawn as a one-pixel picture
// stretched over it, through the GPU program the page's pictures use, where a Rectangle
// would take a program of its own: on a software GPU every program the first frame uses
// is compiled before that frame shows. The pixels are those of a Rectangle of the colour,
// at any position (the picture is drawn unsmoothed at its edges, as a Rectangle is).
Item {
    property color color: "black"

    Image {
        anchors.fill: parent
        // "#aarrggbb" or "#rrggbb", without the "#" (which a URL takes for a fragment).
        source: "image://fill/" + String(parent.color).slice(1)
    }
}
