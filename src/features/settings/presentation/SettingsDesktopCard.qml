import QtQuick
import QtQuick.Layouts
import Brovan

// The titled card of the card-style settings pages: the icon in the primary colour on a
// small tinted square, the bold title, a rule, then the rows one under the other.
// Cards that follow one another stand 16 points apart.
Rectangle {
    id: card
    property string icon: "settings"
    property string title: ""
    default property alias rows: body.data

    Layout.fillWidth: true
    Layout.bottomMargin: 16
    implicitHeight: header.height + 1 + body.implicitHeight + 24
    radius: AppRadius.cardR
    color: AppColors.background
    border.color: AppColors.border

    Item {
        id: header
        width: parent.width
        height: 56
        Rectangle {
            id: badge
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 8
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
            MaterialIcon {
                anchors.centerIn: parent
                name: card.icon
                size: 18
                color: AppColors.primary
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            elide: Text.ElideRight
            font.pixelSize: Math.round(14 * AppTheme.textScale)
            font.bold: true
            color: AppColors.foreground
        }
    }
    Rectangle {
        id: rule
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: AppColors.border
    }
    ColumnLayout {
        id: body
        anchors.top: rule.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        spacing: 8
    }
}
