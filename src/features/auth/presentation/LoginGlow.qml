import QtQuick
import QtQuick.Shapes
import Brovan

// A soft glow behind the sign-in pages: a disc that fades out towards its rim.
Shape {
    id: glow
    property real size: 600
    property real strength: 0.18
    property color tint: AppTheme.darkPrimary
    width: size
    height: size
    ShapePath {
        strokeColor: "transparent"
        fillGradient: RadialGradient {
            centerX: glow.size / 2; centerY: glow.size / 2
            centerRadius: glow.size / 2
            focalX: centerX; focalY: centerY
            GradientStop { position: 0.0; color: Qt.alpha(glow.tint, glow.strength) }
            GradientStop { position: 0.55; color: Qt.alpha(glow.tint, glow.strength * 0.45) }
            GradientStop { position: 1.0; color: "transparent" }
        }
        startX: 0; startY: glow.size / 2
        PathArc { x: glow.size; y: glow.size / 2; radiusX: glow.size / 2; radiusY: glow.size / 2 }
        PathArc { x: 0; y: glow.size / 2; radiusX: glow.size / 2; radiusY: glow.size / 2 }
    }
}
