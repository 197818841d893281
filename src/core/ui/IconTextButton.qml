import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Brovan

// A button with a Material icon before its label (the style draws no icon of its own
// here: there is no icon theme). Filled (`highlighted`), outlined (`outlined`: a
// bordered transparent button) or a text button (`flat`); `tone` colours an outlined or
// text button's icon and label. While `busy`, a small spinner stands in for the icon.
Button {
    id: root
    property string iconName: ""
    property bool outlined: false
    property bool busy: false
    property color tone: AppColors.primary
    // An outlined or text button's tone is shaded, in its hue, until it reads on a card
    // (a pale green "Approve" stood out 2.2 : 1).
    readonly property color inkColor: highlighted ? "white" : AppTheme.readable(tone, AppColors.card)
    flat: outlined
    contentItem: Item {
        implicitWidth: ink.implicitWidth
        implicitHeight: ink.implicitHeight
        Row {
            id: ink
            anchors.centerIn: parent
            spacing: 6
            BusyIndicator {
                visible: root.busy
                running: visible
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 18
                implicitHeight: 18
                padding: 0
            }
            MaterialIcon {
                visible: !root.busy && root.iconName.length > 0
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 18
                color: root.enabled ? root.inkColor : AppColors.mutedForeground
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font.pixelSize: AppTheme.bodySize
                font.bold: true
                color: root.enabled ? root.inkColor : AppColors.mutedForeground
            }
        }
    }
    Rectangle {
        visible: root.outlined
        anchors.fill: parent
        anchors.topMargin: root.topInset
        anchors.bottomMargin: root.bottomInset
        radius: 4
        color: "transparent"
        border.color: root.tone
    }
}
