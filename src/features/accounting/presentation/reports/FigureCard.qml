import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One figure with its label: the report screens' summary cards.
Rectangle {
    id: card
    property string label: ""
    property string value: ""
    property color tone: AppColors.foreground
    property bool compact: false
    Layout.fillWidth: true
    implicitHeight: compact ? 52 : 72
    radius: 12
    color: AppColors.background
    border.color: AppColors.border
    GridLayout {
        anchors.fill: parent
        anchors.margins: 14
        columns: card.compact ? 2 : 1
        rowSpacing: 4
        Label {
            textFormat: Text.PlainText
            text: card.label
            color: AppColors.mutedForeground
            font.pixelSize: card.compact ? AppTheme.bodySize : AppTheme.smallSize
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Label {
            textFormat: Text.PlainText
            objectName: "figureValue"
            text: card.value
            color: card.tone
            font.pixelSize: AppTheme.bodyLargeSize
            font.bold: true
            horizontalAlignment: card.compact ? Text.AlignRight : Text.AlignLeft
            Layout.fillWidth: true
        }
    }
}
