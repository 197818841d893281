import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The shop's target of a month (the current one at first); saving a month that has
// one replaces its amount and salesperson. The first broken rule shows under the fields.
AppDialog {
    id: root
    signal notice(string text, string kind)
    readonly property alias form: form
    onOpened: person.box.forceActiveFocus()

    SalesTargetFormController {
        id: form
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (ok) => root.closeWith(ok)
    }

    preferredWidth: 420
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.monthly_target")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        ColumnLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            CatalogueField {
                id: person
                label: qsTr("auto.salesperson_empty_whole_shop")
                text: form.salesperson
                onEdited: (t) => form.salesperson = t
            }
            CatalogueField {
                objectName: "targetMonth"
                label: qsTr("auto.month_yyyy_mm")
                hint: form.monthHint
                text: form.month
                onEdited: (t) => form.month = t
            }
            CatalogueField {
                objectName: "targetAmount"
                label: qsTr("auto.target_currency")
                numeric: true
                text: form.amount
                onEdited: (t) => form.amount = t
            }
            Text {
                textFormat: Text.PlainText
                objectName: "formError"
                Layout.fillWidth: true
                visible: form.errorText.length > 0
                text: form.errorText
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.smallSize
                color: AppColors.destructive
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 12
            Button { flat: true; text: qsTr("auto.cancel"); onClicked: root.closeWith(false) }
            Button {
                objectName: "saveButton"
                highlighted: true
                enabled: !form.busy && form.canEdit
                text: qsTr("auto.save")
                onClicked: form.submit()
            }
        }
    }
}
