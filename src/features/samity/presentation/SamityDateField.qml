import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A date of a samity form: shown as a day, changed through the form's picker.
ColumnLayout {
    id: root
    property string label: ""
    property var value
    signal tapped()
    Layout.fillWidth: true
    Layout.bottomMargin: 12
    spacing: 2

    Text { textFormat: Text.PlainText; text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 6
        color: "transparent"
        border.color: AppColors.border
        Text {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: root.value ? Fmt.date(root.value) : "—"
            font.pixelSize: AppTheme.fieldSize
            color: AppColors.foreground
        }
        MaterialIcon { anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; name: "calendar_today"; size: 18; color: AppColors.mutedForeground }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.tapped() }
    }
}
