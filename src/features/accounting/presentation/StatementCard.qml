import QtQuick
import QtQuick.Layouts
import Brovan

// The statement a party page shares as a PDF: white, 380 wide, the party, the title, a
// line per entry (debit, credit, running balance) and the current due. Its colours are
// the printed page's, whatever the screen's theme.
Rectangle {
    id: root
    // PartyProfileController.statementCard()
    property var card: ({})
    width: 380
    height: body.implicitHeight + 32
    color: "white"

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: root.width - 32
        spacing: 6
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.card.name || ""
            font.pixelSize: AppTheme.titleLargeSize
            font.bold: true
            color: "#111111"
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: (root.card.phone || "").length > 0
            horizontalAlignment: Text.AlignHCenter
            text: root.card.phone || ""
            font.pixelSize: AppTheme.smallSize
            color: "#666666"
        }
        Rectangle { Layout.fillWidth: true; height: 2; color: AppColors.primary }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.card.title || ""
            font.pixelSize: AppTheme.bodyLargeSize
            font.bold: true
            color: "#111111"
        }
        Repeater {
            model: root.card.rows || []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 4
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.description; wrapMode: Text.Wrap; font.pixelSize: AppTheme.captionSize; color: "#111111" }
                    Text { textFormat: Text.PlainText; text: modelData.date; font.pixelSize: AppTheme.captionSize; color: "#777777" }
                }
                Text { textFormat: Text.PlainText; Layout.preferredWidth: 62; horizontalAlignment: Text.AlignRight; text: modelData.debit; font.pixelSize: AppTheme.captionSize; color: "#111111" }
                Text { textFormat: Text.PlainText; Layout.preferredWidth: 62; horizontalAlignment: Text.AlignRight; text: modelData.credit; font.pixelSize: AppTheme.captionSize; color: "#2E7D32" }
                Text { textFormat: Text.PlainText; Layout.preferredWidth: 70; horizontalAlignment: Text.AlignRight; text: modelData.balance; font.pixelSize: AppTheme.captionSize; font.bold: true; color: "#111111" }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: "#DDDDDD" }
        RowLayout {
            Layout.fillWidth: true
            Text { Layout.fillWidth: true; text: qsTr("auto.total_remaining"); font.pixelSize: AppTheme.bodySize; font.bold: true; color: "#111111" }
            Text {
                textFormat: Text.PlainText
                text: root.card.dueText || ""
                font.pixelSize: AppTheme.bodySize
                font.bold: true
                color: root.card.dueOwing ? "#C62828" : "#2E7D32"
            }
        }
    }
}
