import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// A new goods received note: the supplier, the products that arrived (each at its cost
// price) and how many of each. Saving stores it on this device with its stock-in and
// queues it for the server. The cart outlives the form: cancel keeps it. While a save
// runs the cart takes no changes, so every input rests.
Page {
    id: page
    property var ctl: GrnFormController {}
    background: Rectangle { color: AppColors.canvas }

    function close() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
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

                Text {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.fillWidth: true
                    text: qsTr("auto.generation_of_grn_goods_receip")
                    font.pixelSize: AppTheme.titleLargeSize
                    font.bold: true
                    color: AppColors.foreground
                    elide: Text.ElideRight
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: supplierBox.implicitHeight + 28
                    ColumnLayout {
                        id: supplierBox
                        width: parent.width
                        spacing: 4
                        Text { text: qsTr("auto.supplier"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        PartyField {
                            objectName: "grnSupplier"
                            Layout.fillWidth: true
                            label: qsTr("auto.select_supplier_placeholder")
                            value: page.ctl.revision >= 0 && page.ctl.supplier.id ? page.ctl.supplier : null
                            partyType: "supplier"
                            enabled: !page.ctl.saving
                            onChanged: (party) => page.ctl.setSupplierFrom(party)
                        }
                    }
                }

                IconTextButton {
                    objectName: "grnAddProducts"
                    Layout.leftMargin: 16
                    highlighted: true
                    iconName: "add"
                    text: qsTr("auto.add_products")
                    enabled: !page.ctl.saving
                    onClicked: picker.open()
                }

                AppCard {
                    visible: page.ctl.itemCount > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: linesBox.implicitHeight + 28
                    ColumnLayout {
                        id: linesBox
                        width: parent.width
                        spacing: 8
                        // One block per line. The model is the count, so typing in a
                        // field (which changes only quantities) keeps every field.
                        LayoutRepeater {
                            model: page.ctl.itemCount
                            delegate: ColumnLayout {
                                id: block
                                required property int index
                                readonly property var line: page.ctl.revision >= 0 ? page.ctl.line(index) : ({})
                                Layout.fillWidth: true
                                spacing: 6
                                RowLayout {
                                    Layout.fillWidth: true
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: block.line.name || ""
                                        font.bold: true
                                        font.pixelSize: AppTheme.bodySize
                                        color: AppColors.foreground
                                        elide: Text.ElideRight
                                    }
                                    ToolButton {
                                        objectName: "grnRemoveLine"
                                        implicitWidth: 32
                                        implicitHeight: 32
                                        contentItem: MaterialIcon { name: "close"; size: 18; color: AppColors.destructive }
                                        ToolTip.visible: hovered
                                        ToolTip.text: qsTr("ui_purchases.remove_item")
                                        enabled: !page.ctl.saving
                                        onClicked: page.ctl.removeProduct(block.line.productId)
                                    }
                                }
                                Text { text: qsTr("auto.received_qty"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 12
                                    TextField {
                                        maximumLength: TextLimits.number
                                        id: qtyField
                                        onTextChanged: Fmt.showTypedDigits(qtyField)
                                        objectName: "grnReceivedQty"
                                        Layout.preferredWidth: 160
                                        placeholderText: qsTr("auto.received_qty")
                                        font.pixelSize: AppTheme.fieldSize
                                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                                        selectByMouse: true
                                        enabled: !page.ctl.saving
                                        // Set once: the controller keeps what was typed, so a
                                        // field rebuilt after a removal shows its own line's text.
                                        Component.onCompleted: text = block.line.quantityText || ""
                                        onTextEdited: {
                                            if (!page.ctl.editReceived(block.line.productId, text))
                                                text = page.ctl.quantityText(block.line.productId)
                                        }
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        objectName: "grnLineTotal"
                                        Layout.fillWidth: true
                                        text: block.line.costTotalText || ""
                                        font.pixelSize: AppTheme.bodySize
                                        color: AppColors.mutedForeground
                                        elide: Text.ElideRight
                                    }
                                }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                            }
                        }
                    }
                }

                AppCard {
                    visible: page.ctl.itemCount > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    padding: 14
                    implicitHeight: totalRow.implicitHeight + 28
                    DocumentSummaryRow {
                        id: totalRow
                        objectName: "grnTotal"
                        width: parent.width
                        label: qsTr("auto.total_price")
                        amount: page.ctl.grandTotal
                        bold: true
                        tone: AppColors.primary
                    }
                }

                RowLayout {
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    spacing: 12
                    IconTextButton {
                        objectName: "grnCancel"
                        Layout.preferredWidth: 120
                        outlined: true
                        implicitHeight: 50
                        text: qsTr("auto.canceled")
                        onClicked: page.close()
                    }
                    DocumentSaveButton {
                        objectName: "grnSave"
                        Layout.preferredWidth: 220
                        saving: page.ctl.saving
                        text: qsTr("auto.save_the_grn")
                        onClicked: page.ctl.save()
                    }
                }
            }
        }
    }

    ProductPickerDialog {
        id: picker
        subtitleFor: (product) => page.ctl.costStockText(product)
        trailingIcon: "add_circle_outline"
        onPicked: (product) => page.ctl.addProduct(product)
    }
}
