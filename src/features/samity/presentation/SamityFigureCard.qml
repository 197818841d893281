import QtQuick
import QtQuick.Layouts
import Brovan

// One figure of the daily sheet: a tinted round icon, the label and the amount in
// the figure's colour.
AppCard {
    id: root
    property string icon: ""
    property color tone: AppColors.primary
    property string label: ""
    property string amount: ""
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    padding: 16
    RowLayout {
        width: parent.width
        spacing: 12
        Rectangle {
            width: 40; height: 40; radius: 20
            color: Qt.rgba(root.tone.r, root.tone.g, root.tone.b, 0.12)
            MaterialIcon { anchors.centerIn: parent; name: root.icon; size: 20; color: root.tone }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            text: root.label
            elide: Text.ElideRight
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            text: root.amount
            font.pixelSize: AppTheme.subtitleSize
            font.bold: true
            color: root.tone
        }
    }
}
