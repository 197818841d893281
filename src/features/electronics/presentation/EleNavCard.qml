import QtQuick
import QtQuick.Layouts
import Brovan

// A hub's way to another screen: the icon in a tinted circle, title, subtitle and a
// chevron; a tap anywhere on it runs it.
AppCard {
    id: card
    property string icon: "receipt"
    property string title: ""
    property string subtitle: ""
    property string tone: "primary"
    readonly property color toneColor: tones.color(tone)
    EleToneMap { id: tones }
    tappable: true
    padding: 14
    implicitHeight: row.implicitHeight + 28
    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 12
        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 20
            color: Qt.alpha(card.toneColor, 0.12)
            MaterialIcon { anchors.centerIn: parent; name: card.icon; size: 20; color: card.toneColor }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                font.pixelSize: AppTheme.bodySize
                font.weight: Font.DemiBold
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: card.subtitle
                elide: Text.ElideRight
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        MaterialIcon { name: "chevron_right"; size: 20; color: AppColors.mutedForeground }
    }
}
