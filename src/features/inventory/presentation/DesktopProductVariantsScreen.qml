import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The variants of one product on the server: each with its SKU, barcode, prices,
// attributes and stock; added, edited, deleted and restocked here.
Page {
    id: page
    property string productId: ""
    property string productName: ""
    background: Rectangle { color: AppColors.canvas }

    ProductVariantsController {
        id: ctl
        productId: page.productId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: editor.close()
    }

    header: ToolBar {
        Material.background: AppColors.canvas
        Material.elevation: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                contentItem: MaterialIcon { name: "arrow_back"; color: AppColors.foreground }
                onClicked: if (page.StackView.view) page.StackView.view.pop()
            }
            Label { textFormat: Text.PlainText; text: page.productName; font.pixelSize: AppTheme.subtitleSize; font.weight: Font.DemiBold; color: AppColors.foreground; Layout.fillWidth: true; elide: Text.ElideRight }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            width: parent.width
            height: parent.height
            spacing: 16
            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.topMargin: 12
                Text { text: qsTr("auto.variants"); font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground; Layout.fillWidth: true }
                Button {
                    visible: ctl.canEdit
                    highlighted: true
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon { name: "add"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                        Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.new_variant"); color: "white"; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                    onClicked: editor.openFor(null)
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                SkeletonList { visible: ctl.loading && ctl.variants.length === 0; width: parent.width; rowCount: 8 }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    visible: !ctl.loading && ctl.loadError.length > 0
                    anchors.centerIn: parent
                    text: ctl.loadError
                    color: AppColors.destructive
                }
                Column {
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.variants.length === 0
                    anchors.centerIn: parent
                    spacing: 10
                    MaterialIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "style"; size: 56; color: AppColors.mutedForeground; opacity: 0.6 }
                    Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.no_variants_yet"); color: AppColors.mutedForeground }
                }
                Rectangle {
                    visible: ctl.variants.length > 0 && ctl.loadError.length === 0
                    anchors.fill: parent
                    radius: AppRadius.cardR
                    color: AppColors.background
                    border.color: AppColors.border
                    clip: true
                    ListView {
                        id: list
                        anchors.fill: parent
                        anchors.margins: 1
                        clip: true
                        model: ctl.variants
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: Rectangle {
                            required property var modelData
                            width: list.width
                            height: 64
                            color: "transparent"
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 16
                                anchors.rightMargin: 8
                                spacing: 12
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: modelData.title; font.weight: Font.DemiBold; color: AppColors.foreground; elide: Text.ElideRight; Layout.fillWidth: true }
                                    Text { textFormat: Text.PlainText; text: modelData.subtitle; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.bodySize
                                        Layout.alignment: Qt.AlignRight
                                        text: modelData.salePrice === undefined || modelData.salePrice === null ? "\u2014" : Fmt.money(modelData.salePrice)
                                        font.bold: true
                                        color: AppColors.foreground
                                    }
                                    Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: modelData.stockText; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                                ToolButton {
                                    visible: ctl.canAdjust
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("auto.adjust_stock")
                                    contentItem: MaterialIcon { name: "inventory"; size: 18; color: AppColors.primary }
                                    onClicked: stockDialog.openFor(modelData)
                                }
                                ToolButton {
                                    visible: ctl.canEdit
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("ui_inventory.edit")
                                    contentItem: MaterialIcon { name: "edit"; size: 18; color: AppColors.mutedForeground }
                                    onClicked: editor.openFor(modelData)
                                }
                                ToolButton {
                                    visible: ctl.canEdit
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("ui_inventory.delete")
                                    contentItem: MaterialIcon { name: "delete_outline"; size: 18; color: AppColors.destructive }
                                    onClicked: { confirmDelete.target = modelData; confirmDelete.open() }
                                }
                            }
                            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: editor
        property var variant: null
        function openFor(v) {
            variant = v
            sku.text = v ? v.sku : ""
            barcode.text = v ? v.barcode : ""
            sale.text = v ? v.salePriceText : ""
            cost.text = v ? v.costPriceText : ""
            attrs.clear()
            const list = v ? v.attributes : []
            for (let i = 0; i < list.length; ++i)
                attrs.append({ name: list[i].name, value: list[i].value })
            if (attrs.count === 0)
                attrs.append({ name: "", value: "" })
            open()
        }
        ListModel { id: attrs }
        preferredWidth: 460
        contentItem: ColumnLayout {
            spacing: 10
            Text {
                textFormat: Text.PlainText
                Layout.margins: 20
                Layout.bottomMargin: 0
                text: editor.variant ? qsTr("auto.edit_variant") : qsTr("auto.new_variant")
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: editorBody.implicitHeight
                ColumnLayout {
                    id: editorBody
                    width: 420
                    x: 20
                    spacing: 10
                    CatalogueField { id: sku; label: "SKU *"; hint: "SHIRT-RED-M" }
                    CatalogueField { id: barcode; label: qsTr("auto.barcode") }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        CatalogueField { id: sale; label: qsTr("auto.sale_price"); numeric: true; onEdited: (t) => text = ctl.filterDecimal(t) }
                        CatalogueField { id: cost; label: qsTr("auto.cost_price"); numeric: true; onEdited: (t) => text = ctl.filterDecimal(t) }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.attributes"); font.bold: true; color: AppColors.foreground; Layout.fillWidth: true }
                        Button { flat: true; text: "+ " + qsTr("auto.add"); onClicked: attrs.append({ name: "", value: "" }) }
                    }
                    // A Column between the layout and the Repeater: rows come and go as
                    // attributes are added and removed, and a Quick Layout (Qt 6.4) can
                    // keep a pointer to a destroyed delegate until its next polish.
                    Column {
                        id: attrRows
                        Layout.fillWidth: true
                        spacing: 10
                        Repeater {
                            model: attrs
                            delegate: RowLayout {
                                required property int index
                                required property string name
                                required property string value
                                width: attrRows.width
                                spacing: 8
                                CatalogueField {
                                    label: qsTr("auto.attribute_name"); hint: qsTr("ui_inventory.cf_size")
                                    text: parent.name
                                    onEdited: (t) => attrs.setProperty(parent.index, "name", t)
                                }
                                CatalogueField {
                                    label: qsTr("auto.attribute_value"); hint: "M"
                                    text: parent.value
                                    onEdited: (t) => attrs.setProperty(parent.index, "value", t)
                                }
                                ToolButton {
                                    Layout.alignment: Qt.AlignBottom
                                    enabled: attrs.count > 1
                                    ToolTip.visible: hovered
                                    ToolTip.text: qsTr("ui_inventory.remove_item")
                                    contentItem: MaterialIcon { name: "remove_circle_outline"; size: 18; color: AppColors.mutedForeground }
                                    onClicked: attrs.remove(parent.index)
                                }
                            }
                        }
                    }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.canceled"); onClicked: editor.close() }
                Button {
                    highlighted: true
                    enabled: !ctl.busy
                    text: ctl.busy ? "\u2026" : editor.variant ? qsTr("auto.save") : qsTr("auto.add")
                    onClicked: {
                        const list = []
                        for (let i = 0; i < attrs.count; ++i)
                            list.push({ name: attrs.get(i).name, value: attrs.get(i).value })
                        ctl.save(editor.variant ? editor.variant.id : "", sku.text, barcode.text, sale.text, cost.text, list)
                    }
                }
            }
        }
    }

    AppDialog {
        id: stockDialog
        property var variant: null
        function openFor(v) {
            variant = v
            mode.currentIndex = 0
            qty.text = ""
            open()
        }
        preferredWidth: 380
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.adjust_stock"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; Layout.leftMargin: 20; text: stockDialog.variant ? stockDialog.variant.sku : ""; color: AppColors.mutedForeground }
            ComboBox {
                font.pixelSize: AppTheme.fieldSize
                id: mode
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                model: [
                    { value: "add", label: qsTr("auto.stock_add") },
                    { value: "subtract", label: qsTr("auto.stock_subtract") },
                    { value: "set", label: qsTr("auto.stock_set") }
                ]
                textRole: "label"
                valueRole: "value"
            }
            CatalogueField { id: qty; Layout.leftMargin: 20; Layout.rightMargin: 20; label: qsTr("auto.quantity"); numeric: true }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.canceled"); onClicked: stockDialog.close() }
                Button {
                    highlighted: true
                    text: qsTr("auto.save")
                    onClicked: if (ctl.adjustStock(stockDialog.variant.id, mode.currentValue, qty.text)) stockDialog.close()
                }
            }
        }
    }

    AppDialog {
        id: confirmDelete
        property var target: null
        preferredWidth: 400
        contentItem: ColumnLayout {
            spacing: 14
            Text { Layout.margins: 24; Layout.bottomMargin: 0; text: qsTr("auto.confirm"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.leftMargin: 24; Layout.rightMargin: 24; Layout.fillWidth: true; wrapMode: Text.Wrap
                text: I18n.fill(qsTr("auto.delete_variant_confirm"), { sku: confirmDelete.target ? confirmDelete.target.sku : "" })
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: confirmDelete.closeWith(false) }
                Button { flat: true; text: qsTr("auto.delete"); Material.foreground: AppColors.destructive; onClicked: confirmDelete.closeWith(true) }
            }
        }
        onFinished: (yes) => { if (yes === true && target) ctl.remove(target.id) }
    }

    SnackBarHost { id: snack }
}
