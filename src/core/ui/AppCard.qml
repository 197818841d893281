import QtQuick
import Brovan

// A bordered, rounded card in the background colour around its content; with
// `tappable` the whole card reacts to clicks (`tapped`).
Item {
    id: root
    property real padding: 12
    property real margin: 0
    property bool tappable: false
    default property alias content: inner.data
    signal tapped()

    implicitWidth: inner.childrenRect.width + 2 * (padding + margin)
    implicitHeight: inner.childrenRect.height + 2 * (padding + margin)

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: root.margin
        color: AppColors.background
        border.color: AppColors.border
        border.width: 1
        radius: AppRadius.cardR
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: root.padding
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.tappable
            visible: root.tappable
            cursorShape: Qt.PointingHandCursor
            onClicked: root.tapped()
        }
    }
}
