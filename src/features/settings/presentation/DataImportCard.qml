import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One card of the data import page: title, description, the template button (when
// the card has a template), the choose-file button and the card's error and result.
AppCard {
    id: card
    property string title: ""
    property string description: ""
    property bool hasTemplate: true
    property bool templateLocks: true
    property string chooseLabel: "auto.choose_file_csv_excel"
    property var cardState: ({})
    property bool allowed: true
    default property alias extra: extraSlot.data
    signal chooseFile()
    signal downloadTemplate()
    padding: 16
    implicitHeight: body.implicitHeight + 32

    ColumnLayout {
        id: body
        width: parent.width
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text { textFormat: Text.PlainText; text: card.title; font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                Text { textFormat: Text.PlainText; text: card.description; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground; Layout.fillWidth: true; wrapMode: Text.WordWrap }
            }
            Button {
                visible: card.hasTemplate
                flat: true
                enabled: !(card.templateLocks && card.cardState.templateBusy)
                text: "⭳ " + qsTr("auto.template")
                onClicked: card.downloadTemplate()
            }
        }
        ColumnLayout { id: extraSlot; Layout.fillWidth: true; spacing: 6 }
        Button {
            Layout.fillWidth: true
            Layout.preferredHeight: 44
            flat: false
            enabled: !card.cardState.busy && card.allowed
            text: card.cardState.busy ? qsTr("auto.uploading") : "📁  " + qsTr(card.chooseLabel)
            onClicked: card.chooseFile()
        }
        Text {
            textFormat: Text.PlainText
            visible: (card.cardState.error || "").length > 0
            text: card.cardState.error || ""
            color: AppColors.destructive
            font.pixelSize: AppTheme.smallSize
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
        }
        Rectangle {
            visible: !!card.cardState.hasResult
            Layout.fillWidth: true
            radius: 6
            color: "transparent"
            border.color: AppColors.border
            implicitHeight: result.implicitHeight + 16
            ColumnLayout {
                id: result
                x: 8; y: 8
                width: parent.width - 16
                spacing: 4
                Text { textFormat: Text.PlainText; text: card.cardState.summary || ""; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                Text { textFormat: Text.PlainText; visible: text.length > 0; text: card.cardState.repaired || ""; color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                Text { textFormat: Text.PlainText; visible: text.length > 0; text: card.cardState.unknownCodes || ""; color: AppColors.destructive; font.pixelSize: AppTheme.smallSize; Layout.fillWidth: true; wrapMode: Text.WordWrap }
                LayoutRepeater {
                    model: card.cardState.failures || []
                    delegate: Text {
                        textFormat: Text.PlainText
                        required property string modelData
                        text: modelData
                        color: AppColors.destructive
                        font.pixelSize: AppTheme.smallSize
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
