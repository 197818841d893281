import QtQuick
import QtQuick.Layouts
import Brovan

// One entry of the pricing rail: icon and label, clickable over its whole width; the
// chosen entry has an accent bar on its left, a light accent tint and bold accent text.
Rectangle {
    id: root
    property string icon: ""
    property string label: ""
    property bool selected: false
    signal tapped()
    implicitWidth: 220
    implicitHeight: 40
    color: selected ? Qt.alpha(AppColors.primary, 0.10) : (area.containsMouse ? AppColors.secondary : "transparent")

    Rectangle {
        visible: root.selected
        width: 3
        height: parent.height
        color: AppColors.primary
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 10
        MaterialIcon {
            name: root.icon
            size: 18
            color: root.selected ? AppColors.primary : AppColors.mutedForeground
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            font.pixelSize: AppTheme.bodySize
            font.weight: root.selected ? Font.Bold : Font.Normal
            color: root.selected ? AppColors.primary : AppColors.foreground
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
    }
}
