import QtQuick
import QtQuick.Controls
import Brovan

// Centred icon and message, both muted; a button only when both a label and an
// action handler are given (`hasAction`).
Item {
    id: root
    property string icon: "inbox" // a Material icon name
    property string message: ""
    property string actionLabel: ""
    property bool hasAction: false
    signal action()
    implicitWidth: col.implicitWidth
    implicitHeight: col.implicitHeight + 32

    Column {
        id: col
        anchors.centerIn: parent
        spacing: 10
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 56
            color: AppColors.mutedForeground
            opacity: 0.6
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, Math.max(200, root.width - 32))
            text: root.message
            font.pixelSize: AppTheme.labelSize
            color: AppColors.mutedForeground
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionLabel.length > 0 && root.hasAction
            flat: true
            text: root.actionLabel
            onClicked: root.action()
        }
    }
}
