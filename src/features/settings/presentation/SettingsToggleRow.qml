import QtQuick
import QtQuick.Layouts
import Brovan

// A bordered row with a switch, the label (with an optional badge) and the description.
// It keeps no value of its own: flipping the switch or tapping the row reports the
// negated value through `toggled`, and the owner passes the value back in. Not
// enabled, it ignores input and is drawn at half opacity.
Rectangle {
    id: row
    property bool value: false
    property string label: ""
    property string description: ""
    property string badge: ""
    property bool active: true
    signal toggled(bool value)

    Layout.fillWidth: true
    implicitHeight: Math.max(texts.implicitHeight, 30) + 24
    radius: AppRadius.cardR
    color: AppColors.background
    border.color: AppColors.border
    opacity: row.active ? 1.0 : 0.5

    MouseArea {
        anchors.fill: parent
        enabled: row.active && row.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: row.toggled(!row.value)
    }
    MiniToggle {
        id: toggle
        objectName: "toggleSwitch"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        value: row.value
        enabled: row.active && row.enabled
        onToggled: (v) => row.toggled(v)
    }
    Column {
        id: texts
        anchors.left: toggle.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            spacing: 8
            width: parent.width
            Text {
                textFormat: Text.PlainText
                text: row.label
                width: Math.min(implicitWidth, parent.width - (pill.visible ? pill.width + 8 : 0))
                elide: Text.ElideRight
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            Rectangle {
                id: pill
                objectName: "toggleBadge"
                visible: row.badge.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: Qt.rgba(AppColors.mutedForeground.r, AppColors.mutedForeground.g, AppColors.mutedForeground.b, 0.14)
                Text {
                    textFormat: Text.PlainText
                    id: badgeText
                    anchors.centerIn: parent
                    text: row.badge
                    font.pixelSize: Math.round(9 * AppTheme.textScale)
                    color: AppColors.mutedForeground
                }
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            visible: row.description.length > 0
            text: row.description
            wrapMode: Text.Wrap
            font.pixelSize: Math.round(11 * AppTheme.textScale)
            color: AppColors.mutedForeground
        }
    }
}
