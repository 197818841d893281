import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new purchase order, written on this device and queued for the server. Supplier,
// lines, discount and tax live in the order cart, which outlives the form; the form
// keeps the two dates and its amount fields (they start at "0" on every opening). While
// a save runs the cart takes no changes, so every input rests.
Page {
    id: page
    property var ctl: PurchaseOrderFormController {}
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
                    backText: qsTr("auto.purchase_orders")
                    titleText: qsTr("auto.new_purchase_order")
                    onBack: page.close()
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: headerBox.implicitHeight + 28
                    ColumnLayout {
                        id: headerBox
                        width: parent.width
                        spacing: 12
                        Text { text: qsTr("auto.supplier"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        PartyField {
                            objectName: "orderSupplier"
                            Layout.fillWidth: true
                            label: qsTr("auto.select_supplier")
                            value: page.cart.itemCount >= 0 && page.cart.customer.id ? page.cart.customer : null
                            partyType: "supplier"
                            placeholder: qsTr("auto.general_no_name")
                            enabled: !page.ctl.saving
                            onChanged: (party) => page.cart.setCustomerFrom(party)
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 14
                            enabled: !page.ctl.saving
                            DocumentDateField {
                                objectName: "orderDate"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTr("auto.order_date")
                                date: page.ctl.orderDate
                                minimumDate: page.ctl.minimumDate
                                maximumDate: page.ctl.maximumDate
                                text: page.ctl.dateText(page.ctl.orderDate)
                                onPicked: (value) => page.ctl.orderDate = value
                                startOf: (d) => page.ctl.pickerStart(d)
                            }
                            DocumentDateField {
                                objectName: "expectedDate"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                label: qsTr("auto.expected_date")
                                date: page.ctl.expectedDate
                                minimumDate: page.ctl.minimumDate
                                maximumDate: page.ctl.maximumDate
                                text: page.ctl.dateText(page.ctl.expectedDate)
                                onPicked: (value) => page.ctl.setExpectedDate(value)
                                startOf: (d) => page.ctl.pickerStart(d)
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.product")
                        font.bold: true
                        font.pixelSize: AppTheme.subtitleSize
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "orderAddProduct"
                        flat: true
                        iconName: "add"
                        text: qsTr("auto.add_product")
                        enabled: !page.ctl.saving
                        onClicked: picker.open()
                    }
                }

                AppCard {
                    visible: page.cart.itemCount === 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: emptyText.implicitHeight + 56
                    Text {
                        id: emptyText
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("auto.no_products_press_add")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                        wrapMode: Text.Wrap
                    }
                }
                LayoutRepeater {
                    model: page.cart.lines
                    delegate: DocumentItemTile {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        line: modelData
                        enabled: !page.ctl.saving
                        editTip: qsTr("ui_purchases.edit")
                        deleteTip: qsTr("ui_purchases.delete")
                        totalColor: AppColors.primary
                        twoDecimalQty: true
                        onEdit: page.openItemDialog(null, modelData)
                        onRemove: page.cart.removeProduct(modelData.productId)
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: amounts.implicitHeight + 28
                    enabled: !page.ctl.saving
                    ColumnLayout {
                        id: amounts
                        width: parent.width
                        spacing: 10
                        DocumentAmountRow {
                            id: discountRow
                            objectName: "orderDiscount"
                            Layout.fillWidth: true
                            label: qsTr("auto.discount")
                            fieldWidth: 140
                            hint: "৳ 0"
                            onEdited: (text) => {
                                if (!page.ctl.setDiscountText(text))
                                    discountRow.text = page.ctl.amountText(page.cart.discount)
                            }
                        }
                        DocumentAmountRow {
                            id: taxRow
                            objectName: "orderTax"
                            Layout.fillWidth: true
                            label: qsTr("auto.tax_vat")
                            fieldWidth: 140
                            hint: "৳ 0"
                            onEdited: (text) => {
                                if (!page.ctl.setTaxText(text))
                                    taxRow.text = page.ctl.amountText(page.cart.tax)
                            }
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: summary.implicitHeight + 28
                    ColumnLayout {
                        id: summary
                        width: parent.width
                        spacing: 8
                        DocumentSummaryRow { label: qsTr("auto.sub_total"); amount: page.cart.subTotal }
                        DocumentSummaryRow { label: qsTr("auto.discount"); amount: -page.cart.discount; tone: AppColors.destructive }
                        DocumentSummaryRow { visible: page.cart.tax > 0; label: qsTr("auto.tax_vat"); amount: page.cart.tax }
                        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                        DocumentSummaryRow { label: qsTr("auto.grand_total"); amount: page.cart.grandTotal; bold: true; tone: AppColors.primary }
                    }
                }

                DocumentSaveButton {
                    objectName: "orderSave"
                    Layout.leftMargin: 16
                    Layout.preferredWidth: 220
                    saving: page.ctl.saving
                    text: qsTr("auto.save_order")
                    onClicked: page.ctl.save()
                }
            }
        }
    }

    ProductPickerDialog {
        id: picker
        trailingFor: (product) => Fmt.money(product.costPrice || 0)
        onPicked: (product) => page.openItemDialog(product, null)
    }

    DocumentItemDialog {
        id: itemDialog
        ctl: page.ctl
        unitPriceLabel: qsTr("auto.purchase_price")
        cancelText: qsTr("auto.cancel")
        confirmText: qsTr("auto.add")
    }
}
