import QtQuick
import QtQuick.Layouts
import Brovan

// A titled card of the store design editor.
AppCard {
    id: card
    property string title: ""
    property string description: ""
    default property alias body: slot.data
    Layout.fillWidth: true
    padding: 16
    implicitHeight: col.implicitHeight + 32
    ColumnLayout {
        id: col
        width: parent.width
        spacing: 8
        Text { textFormat: Text.PlainText; text: card.title; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
        Text { textFormat: Text.PlainText; visible: card.description.length > 0; text: card.description; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; wrapMode: Text.WordWrap; Layout.fillWidth: true }
        ColumnLayout { id: slot; Layout.fillWidth: true; spacing: 8 }
    }
}
