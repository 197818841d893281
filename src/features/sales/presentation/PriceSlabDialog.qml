import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A quantity slab of one price list: a product, the quantity it starts at and the
// unit price from there on. The first broken rule shows under the fields.
AppDialog {
    id: root
    property alias priceListId: form.priceListId
    property var products: null
    signal notice(string text, string kind)
    readonly property alias form: form
    onOpened: productChoice.forceActiveFocus()

    PriceSlabFormController {
        id: form
        onNotice: (text, kind) => root.notice(text, kind)
        onSaved: (ok) => root.closeWith(ok)
    }
    function takeProduct() {
        form.productId = productChoice.currentIndex >= 0 && productChoice.currentValue !== undefined ? productChoice.currentValue : 0
        form.productName = productChoice.currentText
    }

    preferredWidth: 460
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 0
            text: qsTr("auto.add_slab")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        ColumnLayout {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 10
            Text { text: qsTr("auto.product"); font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppColors.mutedForeground }
            ElidedComboBox {
                font.pixelSize: AppTheme.fieldSize
                id: productChoice
                objectName: "slabProduct"
                Layout.fillWidth: true
                model: root.products
                textRole: "name"
                valueRole: "localId"
                currentIndex: count > 0 ? 0 : -1
                onCurrentIndexChanged: root.takeProduct()
                onCountChanged: root.takeProduct()
                Component.onCompleted: root.takeProduct()
            }
            CatalogueField {
                objectName: "slabMinQty"
                label: qsTr("auto.minimum_quantity")
                numeric: true
                text: form.minQty
                onEdited: (t) => form.minQty = t
            }
            CatalogueField {
                objectName: "slabUnitPrice"
                label: qsTr("auto.unit_price_currency")
                numeric: true
                text: form.unitPrice
                onEdited: (t) => form.unitPrice = t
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
