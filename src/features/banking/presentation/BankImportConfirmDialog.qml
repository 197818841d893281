import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The question before a statement import or an applied match: a title, a text, cancel
// and a confirm button. `ask(title, body, okText, yes)` opens it; only the confirm
// button runs `yes`.
AppDialog {
    id: dialog
    property string title: ""
    property string body: ""
    property string okText: ""
    property var onYes: null
    function ask(t, b, ok, yes) { title = t; body = b; okText = ok; onYes = yes; open() }
    contentItem: ColumnLayout {
        implicitWidth: 440
        spacing: 12
        Text {
            textFormat: Text.PlainText
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: dialog.title
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            wrapMode: Text.WordWrap
            text: dialog.body
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
        RowLayout {
            Layout.margins: 12
            Layout.alignment: Qt.AlignRight
            Button { flat: true; text: qsTr("bank_import.cancel"); onClicked: dialog.closeWith(false) }
            Button {
                objectName: "bank_import_dialog_yes"
                highlighted: true
                text: dialog.okText
                onClicked: { const yes = dialog.onYes; dialog.closeWith(true); if (yes) yes() }
            }
        }
    }
}
