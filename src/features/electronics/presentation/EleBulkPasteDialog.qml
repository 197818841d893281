import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The bulk paste: one unit a line, "serial, IMEI" or a bare IMEI; `pasted` gives the text.
TitledDialog {
    id: dialog
    objectName: "bulkDialog"
    signal pasted(string text)
    anchors.centerIn: parent
    modal: true
    title: qsTr("ui_electronics_serials.bulk_title")
    property alias text: field.text
    onAboutToShow: field.text = ""
    ColumnLayout {
        width: 460
        spacing: 8
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            TextArea {
                id: field
                objectName: "bulkText"
                font.family: "monospace"
                font.pixelSize: AppTheme.fieldSize
                placeholderText: "SN-1001\nSN-1002, 356938035643809\n490154203237518"
                wrapMode: TextArea.NoWrap
                // A long paste is cut at 5,000 lines' worth, as the server takes.
                onTextChanged: if (length > 120000) remove(120000, length)
            }
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("ui_electronics_serials.bulk_help")
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            font.pixelSize: AppTheme.smallSize
            color: AppColors.mutedForeground
        }
    }
    footer: DialogButtonBox {
        Button { text: qsTr("ui_electronics_serials.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button { text: qsTr("ui_electronics_serials.bulk_add"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
    }
    onAccepted: dialog.pasted(field.text)
}
