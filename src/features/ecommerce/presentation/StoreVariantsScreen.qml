import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The variants of the products the server knows: pick a product, then add, edit or
// delete its variants (attributes keep the order they were entered in) and send stock
// commands for them.
Page {
    id: page

    component FieldLabel: Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        elide: Text.ElideRight
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
    }
    background: Rectangle { color: AppColors.background }

    StoreVariantsController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: { editor.close(); stockDialog.close() }
        // The variant a form was opened for is a row of the file that is gone: its id
        // names another variant, or none, in the one open now.
        onDatabaseChanged: {
            editor.variant = ({}); editor.close()
            stockDialog.variant = ({}); stockDialog.close()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            color: AppColors.background
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
            ColumnLayout {
                anchors.fill: parent
                anchors.rightMargin: 1
                Text { Layout.margins: 16; text: qsTr("ui_ecommerce.hub.variants"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                SkeletonList { Layout.fillWidth: true; visible: ctl.productsLoading; rowCount: 8 }
                ErrorRetry { objectName: "variantProductsFailure"; Layout.fillWidth: true; visible: ctl.productsError.length > 0; detail: ctl.productsError; onRetry: ctl.retryProducts() }
                EmptyState { objectName: "variantProductsNone"; Layout.fillWidth: true; Layout.fillHeight: true; visible: !ctl.productsLoading && ctl.productsError.length === 0 && ctl.products.length === 0; icon: "style"; message: qsTr("ui_ecommerce.variants.no_products") }
                ListView {
                    id: products
                    objectName: "variantProducts"
                    Layout.fillWidth: true; Layout.fillHeight: true
                    visible: ctl.products.length > 0
                    clip: true
                    model: ctl.products
                    delegate: ItemDelegate {
                        id: productEntry
                        required property var modelData
                        width: products.width
                        highlighted: modelData.remoteId === ctl.productRemoteId
                        text: modelData.name
                        onClicked: ctl.productRemoteId = modelData.remoteId
                        contentItem: Text {
                            textFormat: Text.PlainText
                            text: productEntry.text
                            font: productEntry.font
                            color: AppColors.foreground
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                        }
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                visible: ctl.productRemoteId !== ""
                Text { Layout.fillWidth: true; text: qsTr("ui_ecommerce.variants.title"); font.pixelSize: AppTheme.subtitleSize; font.bold: true; color: AppColors.foreground }
                Button { objectName: "newVariant"; visible: ctl.canEdit; highlighted: true; text: qsTr("ui_ecommerce.variants.new"); onClicked: editor.openFor(({})) }
            }
            Text { visible: ctl.productRemoteId === ""; Layout.alignment: Qt.AlignCenter; text: qsTr("ui_ecommerce.variants.pick_product"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 4 }
            ErrorRetry { objectName: "variantsFailure"; Layout.fillWidth: true; visible: ctl.loadError.length > 0; detail: ctl.loadError; onRetry: ctl.retry() }
            EmptyState { objectName: "variantsNone"; Layout.fillWidth: true; Layout.fillHeight: true; visible: ctl.productRemoteId !== "" && !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0; icon: "style"; message: qsTr("ui_ecommerce.variants.none") }
            ListView {
                id: list
                objectName: "variantList"
                Layout.fillWidth: true; Layout.fillHeight: true
                visible: ctl.count > 0
                clip: true
                spacing: 6
                model: ctl.count
                delegate: Rectangle {
                    id: tile
                    required property int index
                    readonly property var v: ctl.count >= 0 ? ctl.row(index) : ({})
                    width: list.width; height: 56; radius: 8
                    color: AppColors.background
                    border.color: AppColors.border
                    RowLayout {
                        anchors.fill: parent; anchors.margins: 10; spacing: 10
                        ColumnLayout {
                            Layout.fillWidth: true; spacing: 2
                            RowLayout {
                                Text { textFormat: Text.PlainText; text: tile.v.sku || ""; font.family: "monospace"; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                StatusBadge { visible: tile.v.active === false; label: qsTr("ui_ecommerce.variants.inactive"); tone: AppColors.mutedForeground }
                                StatusBadge { visible: tile.v.synced === false; label: qsTr("ui_ecommerce.common.not_synced"); tone: AppColors.warning }
                            }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.v.label || "—"; elide: Text.ElideRight; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                        }
                        Text { textFormat: Text.PlainText; text: tile.v.salePrice !== "" ? Fmt.money(Number(tile.v.salePrice)) : "—"; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                        LedgerAction { visible: ctl.canAdjust; icon: "inventory"; tooltip: qsTr("ui_ecommerce.variants.stock"); onTapped: stockDialog.openFor(tile.v) }
                        LedgerAction { visible: ctl.canEdit; icon: "edit"; tooltip: qsTr("auto.edit"); onTapped: editor.openFor(tile.v) }
                        LedgerAction { visible: ctl.canEdit; icon: "delete"; tooltip: qsTr("auto.delete"); tone: AppColors.destructive; onTapped: { const id = tile.v.id; ctl.remove(id) } }
                    }
                }
            }
        }
    }

    DesktopSheet {
        id: editor
        objectName: "variantEditor"
        property var variant: ({})
        property string heading: variant.id ? qsTr("ui_ecommerce.variants.edit_title") : qsTr("ui_ecommerce.variants.new")
        preferredWidth: 480
        ListModel { id: attrs }
        function openFor(v) {
            variant = v
            sku.text = v.sku || ""; barcode.text = v.barcode || ""; sale.text = v.salePrice || ""; cost.text = v.costPrice || ""
            active.checked = v.id ? v.active : true
            attrs.clear()
            for (const a of (v.attributes || []))
                attrs.append({name: a.name, value: a.value})
            if (attrs.count === 0)
                attrs.append({name: "", value: ""})
            open()
        }
        ColumnLayout {
            width: parent ? parent.width : 440
            spacing: 6
            Text { textFormat: Text.PlainText; text: editor.heading; font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            // Each field named above it: a hint goes once the field is filled, and the two
            // prices side by side would be two bare figures.
            FieldLabel { text: qsTr("ui_ecommerce.variants.sku") }
            TextField { maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; id: sku; objectName: "variantSku"; Layout.fillWidth: true; implicitWidth: 420 }
            FieldLabel { text: qsTr("auto.barcode") }
            TextField { maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; id: barcode; objectName: "variantBarcode"; Layout.fillWidth: true }
            RowLayout {
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                    FieldLabel { text: qsTr("ui_ecommerce.variants.sale_price") }
                    TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: sale; objectName: "variantSalePrice"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(sale) }
                }
                ColumnLayout {
                    Layout.fillWidth: true; Layout.preferredWidth: 1; spacing: 2
                    FieldLabel { text: qsTr("ui_ecommerce.variants.cost_price") }
                    TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: cost; objectName: "variantCostPrice"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); onTextEdited: text = ctl.filtered(text, "decimal"); onTextChanged: Fmt.showTypedDigits(cost) }
                }
            }
            Text { text: qsTr("ui_ecommerce.variants.attributes"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
            // The attribute rows' columns named once above them; each row keeps its example.
            RowLayout {
                Layout.fillWidth: true
                Layout.rightMargin: 40
                FieldLabel { Layout.preferredWidth: 1; text: qsTr("ui_ecommerce.variants.attribute_name_label") }
                FieldLabel { Layout.preferredWidth: 1; text: qsTr("ui_ecommerce.variants.attribute_value_label") }
            }
            LayoutRepeater {
                model: attrs
                delegate: RowLayout {
                    required property int index
                    required property string name
                    required property string value
                    Layout.fillWidth: true
                    TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; Layout.preferredWidth: 1; text: name; placeholderText: qsTr("ui_ecommerce.variants.attribute_name"); onTextEdited: attrs.setProperty(index, "name", text) }
                    TextField { maximumLength: TextLimits.name; font.pixelSize: AppTheme.fieldSize; Layout.fillWidth: true; Layout.preferredWidth: 1; text: value; placeholderText: qsTr("ui_ecommerce.variants.attribute_value"); onTextEdited: attrs.setProperty(index, "value", text) }
                    LedgerAction { icon: "close"; tooltip: qsTr("auto.delete"); onTapped: attrs.remove(index) }
                }
            }
            Button { flat: true; text: qsTr("ui_ecommerce.variants.add_attribute"); onClicked: attrs.append({name: "", value: ""}) }
            // Only an edit keeps the switch: a new variant is always made active, and a switch
            // turned off on it would be dropped without a word.
            Switch { id: active; objectName: "variantActive"; visible: !!editor.variant.id; text: qsTr("ui_ecommerce.variants.active") }
            Button {
                Layout.fillWidth: true; highlighted: true; enabled: !ctl.busy
                text: qsTr("ui_ecommerce.common.save")
                onClicked: {
                    const list = []
                    for (let i = 0; i < attrs.count; ++i)
                        list.push({name: attrs.get(i).name, value: attrs.get(i).value})
                    ctl.save(editor.variant.id || 0, sku.text, barcode.text, sale.text, cost.text, list, active.checked)
                }
            }
        }
    }

    TitledDialog {
        id: stockDialog
        objectName: "stockDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, page.width - 48)
        property var variant: ({})
        title: qsTr("ui_ecommerce.variants.stock")
        function openFor(v) { variant = v; quantity.text = ""; add.checked = true; open() }
        contentItem: ColumnLayout {
            Text { textFormat: Text.PlainText; text: stockDialog.variant.sku || ""; font.family: "monospace"; font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
            RowLayout {
                RadioButton { id: add; text: qsTr("ui_ecommerce.variants.mode_add"); checked: true }
                RadioButton { text: qsTr("ui_ecommerce.variants.mode_set") }
            }
            FieldLabel { text: qsTr("auto.quantity") }
            TextField { inputMethodHints: Qt.ImhFormattedNumbersOnly; maximumLength: TextLimits.number; font.pixelSize: AppTheme.fieldSize; id: quantity; objectName: "stockQuantity"; Layout.fillWidth: true; placeholderText: Fmt.localiseDigits("0"); onTextEdited: text = ctl.filtered(text, add.checked ? "signed" : "decimal"); onTextChanged: Fmt.showTypedDigits(quantity) }
            Text { textFormat: Text.PlainText; Layout.fillWidth: true; wrapMode: Text.Wrap; text: add.checked ? qsTr("ui_ecommerce.variants.mode_add_help") : qsTr("ui_ecommerce.variants.mode_set_help"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_ecommerce.common.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { text: qsTr("ui_ecommerce.common.save"); highlighted: true; enabled: !ctl.busy; onClicked: ctl.adjustStock(stockDialog.variant.id, add.checked ? "add" : "set", quantity.text) }
        }
    }

    SnackBarHost { id: snack }
}
