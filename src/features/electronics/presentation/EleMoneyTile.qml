import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A rounded list tile of the instalment screens: title and subtitle, the amount at
// the end in its tone with a small note under it, and a phone button when given.
AppCard {
    id: tile
    property string title: ""
    property string subtitle: ""
    property string amountText: ""
    property string amountTone: "destructive"
    property string note: ""
    property bool hasPhone: false
    signal call()
    EleToneMap { id: tones }
    tappable: true
    padding: 12
    implicitHeight: body.implicitHeight + 24
    RowLayout {
        id: body
        anchors.fill: parent
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.title; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }
        ColumnLayout {
            spacing: 2
            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: tile.amountText; font.bold: true; font.pixelSize: AppTheme.bodySize; color: tones.color(tile.amountTone) }
            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; visible: tile.note.length > 0; text: tile.note; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
        }
        ToolButton {
            visible: tile.hasPhone
            contentItem: MaterialIcon { name: "call"; size: 20; color: AppColors.success }
            ToolTip.visible: hovered
            ToolTip.text: qsTr("ui_electronics.call")
            onClicked: tile.call()
        }
    }
}
