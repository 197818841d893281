import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The one way a samity form chooses a member: a box that opens the member picker.
ColumnLayout {
    id: root
    property string label: ""
    property var member: ({})
    signal tapped()
    Layout.fillWidth: true
    Layout.bottomMargin: 12
    spacing: 2
    readonly property bool hasMember: member !== undefined && member.id !== undefined

    Text { textFormat: Text.PlainText; text: root.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
    Rectangle {
        objectName: "memberField"
        Layout.fillWidth: true
        implicitHeight: 44
        radius: 6
        color: "transparent"
        border.color: AppColors.border
        Text {
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: icon.left
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: root.hasMember ? root.member.name + " · " + root.member.code : qsTr("auto.select_member")
            font.pixelSize: AppTheme.fieldSize
            color: root.hasMember ? AppColors.foreground : AppColors.mutedForeground
        }
        MaterialIcon { id: icon; anchors.right: parent.right; anchors.rightMargin: 12; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: root.tapped() }
    }
}
