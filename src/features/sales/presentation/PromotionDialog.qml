import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new offer: a percentage or an amount off, or buy a quantity and get some free,
// with an optional minimum bill. The first broken rule shows under the fields.
AppDialog {
    id: root
    signal notice(string text, string kind)
    readonly property alias form: form
    onOpened: nameField.box.forceActiveFocus()

    PromotionFormController {
        id: form
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (ok) => root.closeWith(ok)
    }

    preferredWidth: 460
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.new_offer")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight
            contentWidth: availableWidth
            ColumnLayout {
                id: body
                x: 20
                width: parent.width - 40
                spacing: 10
                CatalogueField {
                    id: nameField
                    objectName: "offerName"
                    label: qsTr("auto.offer_name")
                    text: form.name
                    onEdited: (t) => form.name = t
                }
                Text { text: qsTr("auto.type"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
                ElidedComboBox {
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "offerType"
                    Layout.fillWidth: true
                    model: [
                        { value: "percent", label: qsTr("auto.percent_discount") },
                        { value: "flat", label: qsTr("auto.flat_discount") },
                        { value: "buy_x_get_y", label: qsTr("auto.buy_get_free") }
                    ]
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: form.type === "flat" ? 1 : form.type === "buy_x_get_y" ? 2 : 0
                    onActivated: form.type = currentValue
                }
                RowLayout {
                    visible: form.type === "buy_x_get_y"
                    Layout.fillWidth: true
                    spacing: 10
                    CatalogueField {
                        Layout.preferredWidth: 1
                        label: qsTr("auto.buy_quantity")
                        numeric: true
                        text: form.buyQty
                        onEdited: (t) => form.buyQty = t
                    }
                    CatalogueField {
                        Layout.preferredWidth: 1
                        objectName: "offerGetQty"
                        label: qsTr("auto.get_quantity")
                        numeric: true
                        text: form.getQty
                        onEdited: (t) => form.getQty = t
                    }
                }
                CatalogueField {
                    objectName: "offerValue"
                    visible: form.type !== "buy_x_get_y"
                    label: form.type === "flat" ? qsTr("auto.taka_symbol") : qsTr("auto.percent_symbol")
                    numeric: true
                    text: form.value
                    onEdited: (t) => form.value = t
                }
                CatalogueField {
                    label: qsTr("auto.minimum_bill_optional")
                    numeric: true
                    text: form.minBill
                    onEdited: (t) => form.minBill = t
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
