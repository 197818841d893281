import QtQuick
import Brovan

// Summary figures on a diagonal gradient from the ink navy to the primary colour.
Rectangle {
    id: root
    default property alias content: inner.data
    radius: 14
    implicitWidth: inner.childrenRect.width + 32
    implicitHeight: inner.childrenRect.height + 32
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: AppColors.inkNavy }
        GradientStop { position: 1.0; color: AppColors.primary }
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: 16
    }
}
