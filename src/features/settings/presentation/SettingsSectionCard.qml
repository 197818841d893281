import QtQuick
import QtQuick.Layouts
import Brovan

// A section of a settings form: a bordered card whose header strip holds the icon on a
// tinted square, the title and (when given) the description, over a 20-point inset
// column of the children. Cards stand 16 points apart.
Rectangle {
    id: card
    property string icon: "settings"
    property string title: ""
    property string description: ""
    default property alias children_: body.data

    Layout.fillWidth: true
    Layout.bottomMargin: 16
    implicitHeight: header.height + 1 + body.implicitHeight + 40
    radius: AppRadius.cardR
    color: AppColors.background
    border.color: AppColors.border

    Item {
        id: header
        width: parent.width
        height: Math.max(36, titles.implicitHeight) + 28
        Rectangle {
            id: badge
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            radius: 8
            color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.10)
            MaterialIcon {
                anchors.centerIn: parent
                name: card.icon
                size: 18
                color: AppColors.primary
            }
        }
        Column {
            id: titles
            anchors.left: badge.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.title
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(13 * AppTheme.textScale)
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                objectName: "sectionDescription"
                width: parent.width
                visible: card.description.length > 0
                text: card.description
                wrapMode: Text.Wrap
                font.pixelSize: Math.round(11 * AppTheme.textScale)
                color: AppColors.mutedForeground
            }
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
        anchors.margins: 20
        spacing: 12
    }
}
