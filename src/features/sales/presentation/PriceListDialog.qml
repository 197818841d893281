import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new price list: name, notes and whether billing uses it. A blank name closes the
// dialog and creates nothing.
AppDialog {
    id: root
    signal notice(string text, string kind)
    onOpened: nameField.box.forceActiveFocus()

    PriceListFormController {
        id: form
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (ok) => root.closeWith(ok)
    }

    preferredWidth: 440
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.new_price_list")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        ColumnLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            CatalogueField {
                id: nameField
                objectName: "priceListName"
                label: qsTr("auto.name_placeholder_wholesale")
                text: form.name
                onEdited: (t) => form.name = t
            }
            CatalogueField {
                label: qsTr("auto.notes_optional")
                text: form.notes
                onEdited: (t) => form.notes = t
            }
            CheckBox {
                objectName: "useForBilling"
                padding: 0
                text: qsTr("auto.use_for_billing")
                checked: form.useForBilling
                onToggled: form.useForBilling = checked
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
