import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The page of the quotation and the sales-order forms: customer and dates, the cart's
// lines with the item dialog, discount and tax, the summary and the save. Everything it
// shows is the cart's or the controller's; the two forms differ only in their texts, the
// controller and the date fields (`quotation`). While a save runs the cart takes no
// changes, so its fields are disabled.
Page {
    id: page
    property var ctl: QuotationFormController {}
    property bool quotation: true
    property string backText: qsTr("auto.quotations")
    property string titleText: qsTr("auto.new_quotation")
    property string placeholderText: qsTr("auto.generic_without_name")
    property string linesTitle: qsTr("auto.items")
    property string addText: qsTr("auto.add_item")
    property string emptyText: qsTr("auto.no_items_press_add_item")
    property string subtotalText: qsTr("auto.subtotal")
    property string saveText: qsTr("auto.save_the_quotation")
    property string unitPriceLabel: qsTr("auto.unit_price")
    property string cancelText: qsTr("auto.canceled")
    property string confirmText: qsTr("auto.add_1")
    readonly property var cart: ctl.cart
    background: Rectangle { color: AppColors.canvas }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function openItemDialog(product, existing) {
        itemDialog.product = product || ({})
        itemDialog.existing = existing || ({})
        itemDialog.open()
    }

    Connections {
        target: page.ctl
        function onNotice(text, kind) { Snacks.show(text, kind) }
        function onSaved(result) { page.close() }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 760
            ColumnLayout {
                id: content
                width: parent.width
                y: 16
                spacing: 16

                DocumentFormHeader {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    backText: page.backText
                    titleText: page.titleText
                    onBack: page.close()
                }

                // Header card: customer (two parts) and the date fields (one part each).
                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: headerRow.implicitHeight + 28
                    RowLayout {
                        id: headerRow
                        width: parent.width
                        spacing: 14
                        ColumnLayout {
                            Layout.fillWidth: true
                            Layout.preferredWidth: 2
                            spacing: 4
                            Text { text: qsTr("auto.customer"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            PartyField {
                                objectName: "documentCustomer"
                                Layout.fillWidth: true
                                label: qsTr("auto.select_customer")
                                value: page.cart.itemCount >= 0 && page.cart.customer.id ? page.cart.customer : null
                                partyType: "customer"
                                placeholder: page.placeholderText
                                enabled: !page.ctl.saving
                                onChanged: (party) => page.cart.setCustomerFrom(party)
                            }
                        }
                        Loader {
                            Layout.fillWidth: true
                            Layout.preferredWidth: page.quotation ? 1 : 2
                            sourceComponent: page.quotation ? quotationDates : orderDates
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 14

                    // Lines card (three parts).
                    AppCard {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        Layout.alignment: Qt.AlignTop
                        padding: 14
                        implicitHeight: linesBox.implicitHeight + 28
                        ColumnLayout {
                            id: linesBox
                            width: parent.width
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    text: page.linesTitle
                                    font.bold: true
                                    font.pixelSize: AppTheme.subtitleSize
                                    color: AppColors.foreground
                                }
                                Button {
                                    objectName: "documentAdd"
                                    flat: true
                                    text: page.addText
                                    icon.name: "add"
                                    Material.foreground: AppColors.primary
                                    enabled: !page.ctl.saving
                                    onClicked: picker.open()
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: page.cart.itemCount === 0
                                Layout.fillWidth: true
                                Layout.topMargin: 24
                                Layout.bottomMargin: 24
                                horizontalAlignment: Text.AlignHCenter
                                text: page.emptyText
                                color: AppColors.mutedForeground
                                font.pixelSize: AppTheme.bodySize
                                wrapMode: Text.Wrap
                            }
                            LayoutRepeater {
                                model: page.cart.lines
                                delegate: DocumentItemTile {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    enabled: !page.ctl.saving
                                    line: modelData
                                    onEdit: page.openItemDialog(null, modelData)
                                    onRemove: page.cart.removeProduct(modelData.productId)
                                }
                            }
                        }
                    }

                    // Side column (two parts): amounts, summary, save.
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        Layout.alignment: Qt.AlignTop
                        spacing: 12
                        AppCard {
                            Layout.fillWidth: true
                            enabled: !page.ctl.saving
                            padding: 14
                            implicitHeight: amounts.implicitHeight + 28
                            ColumnLayout {
                                id: amounts
                                width: parent.width
                                spacing: 10
                                DocumentAmountRow {
                                    id: discountRow
                                    objectName: "documentDiscount"
                                    Layout.fillWidth: true
                                    label: qsTr("auto.discount")
                                    onEdited: (text) => {
                                        if (!page.ctl.setDiscountText(text))
                                            discountRow.text = page.ctl.amountText(page.cart.discount)
                                    }
                                }
                                DocumentAmountRow {
                                    id: taxRow
                                    objectName: "documentTax"
                                    Layout.fillWidth: true
                                    label: qsTr("auto.tax_vat")
                                    onEdited: (text) => {
                                        if (!page.ctl.setTaxText(text))
                                            taxRow.text = page.ctl.amountText(page.cart.tax)
                                    }
                                }
                            }
                        }
                        AppCard {
                            Layout.fillWidth: true
                            padding: 14
                            implicitHeight: summary.implicitHeight + 28
                            ColumnLayout {
                                id: summary
                                width: parent.width
                                spacing: 8
                                DocumentSummaryRow { label: page.subtotalText; amount: page.cart.subTotal }
                                DocumentSummaryRow { label: qsTr("auto.discount"); amount: -page.cart.discount; tone: AppColors.destructive }
                                DocumentSummaryRow { visible: page.cart.tax > 0; label: qsTr("auto.tax_vat"); amount: page.cart.tax }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                                DocumentSummaryRow { label: qsTr("auto.grand_total"); amount: page.cart.grandTotal; bold: true; tone: AppColors.primary }
                            }
                        }
                        DocumentSaveButton {
                            objectName: "documentSave"
                            Layout.fillWidth: true
                            saving: page.ctl.saving
                            text: page.saveText
                            onClicked: page.ctl.save()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: quotationDates
        DocumentDateField {
            label: qsTr("auto.date")
            date: page.ctl.date
            minimumDate: page.ctl.minimumDate
            maximumDate: page.ctl.maximumDate
            text: page.ctl.dateText(page.ctl.date)
            onPicked: (value) => page.ctl.date = value
            startOf: (d) => page.ctl.pickerStart(d)
        }
    }
    Component {
        id: orderDates
        RowLayout {
            spacing: 14
            DocumentDateField {
                Layout.fillWidth: true
                label: qsTr("auto.order_date")
                date: page.ctl.orderDate
                minimumDate: page.ctl.minimumDate
                maximumDate: page.ctl.maximumDate
                text: page.ctl.dateText(page.ctl.orderDate)
                onPicked: (value) => page.ctl.orderDate = value
                startOf: (d) => page.ctl.pickerStart(d)
            }
            DocumentDateField {
                objectName: "documentDeliveryDate"
                Layout.fillWidth: true
                label: qsTr("auto.delivery_date")
                date: page.ctl.deliveryDate
                minimumDate: page.ctl.minimumDate
                maximumDate: page.ctl.maximumDate
                text: page.ctl.dateText(page.ctl.deliveryDate)
                onPicked: (value) => page.ctl.setDeliveryDate(value)
                startOf: (d) => page.ctl.pickerStart(d)
            }
        }
    }

    ProductPickerDialog {
        id: picker
        onPicked: (product) => page.openItemDialog(product, null)
    }

    DocumentItemDialog {
        id: itemDialog
        ctl: page.ctl
        unitPriceLabel: page.unitPriceLabel
        cancelText: page.cancelText
        confirmText: page.confirmText
    }
}
