import QtQuick
import QtQuick.Layouts
import Brovan

// A titled card of the store setup page.
AppCard {
    id: card
    property string title: ""
    default property alias body: slot.data
    Layout.fillWidth: true
    padding: 16
    implicitHeight: col.implicitHeight + 32
    ColumnLayout {
        id: col
        width: parent.width
        spacing: 10
        Text { textFormat: Text.PlainText; text: card.title; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
        ColumnLayout { id: slot; Layout.fillWidth: true; spacing: 10 }
    }
}
