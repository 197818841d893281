import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The catalogue: the local products page by page with search, filters, sort, four
// summary figures, a stock badge per product, the online-store switch, row and bulk
// actions and the CSV export. It reads the local copy, so it works offline and shows
// a product the moment it is saved or synced.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ProductListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props)
    }

    readonly property var sortOptions: [
        { value: "name:ASC", label: qsTr("auto.sort_name_az") },
        { value: "name:DESC", label: qsTr("auto.sort_name_za") },
        { value: "sku:ASC", label: qsTr("auto.sort_sku_az") },
        { value: "salePrice:ASC", label: qsTr("auto.sort_price_low_high") },
        { value: "salePrice:DESC", label: qsTr("auto.sort_price_high_low") },
        { value: "createdAt:DESC", label: qsTr("auto.sort_newest_first") }
    ]
    readonly property var stockOptions: [
        { value: "", label: qsTr("auto.all_stock") },
        { value: "in", label: qsTr("auto.in_stock") },
        { value: "low", label: qsTr("auto.low_stock") },
        { value: "out", label: qsTr("auto.out_of_stock") }
    ]
    readonly property var categoryOptions: [{ value: "", label: qsTr("auto.all_categories") }].concat(
        ctl.categories.map(c => ({ value: c.id, label: c.label })))
    readonly property var brandOptions: [{ value: "", label: qsTr("auto.all_brands") }].concat(
        ctl.brands.map(b => ({ value: b, label: b })))

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                spacing: 16
                anchors.top: parent.top
                anchors.topMargin: 24

                // Header
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Text {
                            // Fills, so that the column may grow and the buttons sit right.
                            Layout.fillWidth: true
                            text: qsTr("auto.products")
                            font.pixelSize: AppTheme.headlineSize
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: I18n.fill(ctl.total === 1 ? qsTr("auto.products_stock_pricing_one") : qsTr("auto.products_stock_pricing"), { count: Fmt.count(ctl.total) })
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.mutedForeground
                        }
                    }
                    Button {
                        objectName: "exportButton"
                        flat: true
                        text: qsTr("export.export_csv")
                        icon.source: ""
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("export.export_csv_tooltip")
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "download"; size: 18; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: qsTr("export.export_csv"); color: AppColors.foreground; font.pixelSize: AppTheme.labelSize; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle {
                            implicitHeight: 40
                            radius: AppTheme.buttonRadius
                            color: parent.hovered ? AppColors.secondary : "transparent"
                            border.color: AppColors.border
                        }
                        onClicked: ctl.exportCsv()
                    }
                    Button {
                        objectName: "newProductButton"
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "add"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: qsTr("auto.new_product"); color: "white"; font.pixelSize: AppTheme.labelSize; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle {
                            implicitHeight: 40
                            radius: AppTheme.buttonRadius
                            color: parent.hovered ? Qt.darker(AppColors.primary, 1.08) : AppColors.primary
                        }
                        visible: ctl.canEdit
                        onClicked: page.openPage("DesktopProductFormScreen.qml", {})
                    }
                }

                // Summary cards. A Row, not a RowLayout: the figures rebuild the cards
                // whenever they change, and a Quick Layout (Qt 6.4) can keep a pointer to
                // a destroyed Repeater delegate until its next polish and crash on it.
                Row {
                    id: cards
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    Repeater {
                        model: [
                            { label: qsTr("auto.total_products"), value: Fmt.count(ctl.total), tone: AppColors.foreground, state: "" },
                            { label: qsTr("auto.stock_value_at_cost"), value: Fmt.money(ctl.totalValue), tone: AppColors.foreground, state: "" },
                            { label: qsTr("auto.low_stock"), value: Fmt.count(ctl.lowCount), tone: AppColors.warning, state: "low" },
                            { label: qsTr("auto.out_of_stock"), value: Fmt.count(ctl.outCount), tone: AppColors.destructive, state: "out" }
                        ]
                        delegate: Rectangle {
                            id: card
                            required property var modelData
                            readonly property bool active: modelData.state !== "" && ctl.stockState === modelData.state
                            width: (cards.width - cards.spacing * 3) / 4
                            height: 84
                            radius: AppRadius.cardR
                            color: AppColors.background
                            border.width: active ? 1.5 : 1
                            border.color: active ? modelData.tone : AppColors.border
                            MouseArea {
                                anchors.fill: parent
                                enabled: card.modelData.state !== ""
                                cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                                onClicked: ctl.toggleStockCard(card.modelData.state)
                            }
                            Column {
                                x: 16
                                y: 16
                                width: parent.width - 32
                                spacing: 6
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: card.modelData.label
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.mutedForeground
                                    elide: Text.ElideRight
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    width: parent.width
                                    text: ctl.loading ? "\u2026" : card.modelData.value
                                    font.pixelSize: AppTheme.headlineSmallSize
                                    font.bold: true
                                    color: card.modelData.tone
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }

                // Filters
                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    padding: 12
                    implicitHeight: filters.implicitHeight + 24
                    RowLayout {
                        id: filters
                        width: parent.width
                        spacing: 10
                        SearchField {
                            id: searchBox
                            objectName: "productSearch"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 220
                            hint: qsTr("auto.name_sku_barcode_brand")
                            onSearched: (text) => ctl.setSearch(text)
                        }
                        ElidedComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "categoryFilter"
                            Layout.preferredWidth: 200
                            model: page.categoryOptions
                            textRole: "label"
                            valueRole: "value"
                            enabled: !ctl.categoriesLoading
                            currentIndex: Math.max(0, indexOfValue(ctl.categoryId))
                            onActivated: ctl.setCategory(currentValue)
                        }
                        ElidedComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "brandFilter"
                            Layout.preferredWidth: 160
                            model: page.brandOptions
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: Math.max(0, indexOfValue(ctl.brand))
                            onActivated: ctl.setBrand(currentValue)
                        }
                        ComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "stockFilter"
                            Layout.preferredWidth: 150
                            model: page.stockOptions
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: Math.max(0, indexOfValue(ctl.stockState))
                            onActivated: ctl.setStockState(currentValue)
                        }
                        ComboBox {
                            font.pixelSize: AppTheme.fieldSize
                            objectName: "sortChoice"
                            Layout.preferredWidth: 190
                            model: page.sortOptions
                            textRole: "label"
                            valueRole: "value"
                            currentIndex: Math.max(0, indexOfValue(ctl.sortKey))
                            onActivated: ctl.setSort(currentValue)
                        }
                        Button {
                            text: qsTr("auto.reset")
                            flat: true
                            onClicked: {
                                searchBox.text = ""
                                ctl.reset()
                            }
                        }
                    }
                }

                // The categories could not be read: the shared error view, with retry.
                ErrorRetry {
                    objectName: "categoriesError"
                    visible: ctl.categoriesError.length > 0
                    compact: true
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    title: qsTr("auto.categories_load_failed")
                    detail: ctl.categoriesError
                    onRetry: ctl.reloadCategories()
                }

                // Bulk bar
                Rectangle {
                    objectName: "bulkBar"
                    visible: ctl.selectedCount > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: 52
                    radius: AppRadius.cardR
                    color: AppColors.tintPrimary
                    border.color: Qt.alpha(AppColors.primary, 0.35)
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 12
                        spacing: 8
                        Text {
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.bodySize
                            text: Fmt.count(ctl.selectedCount) + " " + qsTr("auto.selected")
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Item { Layout.fillWidth: true }
                        Button {
                            id: setCategory
                            visible: ctl.canEdit
                            flat: true
                            text: qsTr("auto.set_category")
                            enabled: !ctl.busy
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("auto.set_category")
                            onClicked: categoryMenu.open()
                            Menu {
                                font.pixelSize: AppTheme.fieldSize
                                id: categoryMenu
                                y: setCategory.height
                                MenuItem { text: qsTr("auto.no_category"); onTriggered: ctl.bulkSetCategory("") }
                                Repeater {
                                    model: ctl.categories
                                    MenuItem {
                                        id: categoryEntry
                                        required property var modelData
                                        text: modelData.label
                                        onTriggered: ctl.bulkSetCategory(modelData.id)
                                        contentItem: Text {
                                            textFormat: Text.PlainText
                                            text: categoryEntry.text
                                            font: categoryEntry.font
                                            color: categoryEntry.Material.foreground
                                            verticalAlignment: Text.AlignVCenter
                                            elide: Text.ElideRight
                                        }
                                    }
                                }
                            }
                        }
                        Button {
                            visible: ctl.onlineStore && ctl.canPublish
                            flat: true
                            text: qsTr("auto.set_online")
                            enabled: !ctl.busy
                            onClicked: ctl.bulkSetOnline(true)
                        }
                        Button {
                            visible: ctl.onlineStore && ctl.canPublish
                            flat: true
                            text: qsTr("auto.remove_online")
                            enabled: !ctl.busy
                            onClicked: ctl.bulkSetOnline(false)
                        }
                        Button {
                            visible: ctl.canDelete && !ctl.confirmingBulkDelete
                            flat: true
                            text: qsTr("auto.delete")
                            Material.foreground: AppColors.destructive
                            onClicked: ctl.askBulkDelete()
                        }
                        Text {
                            font.pixelSize: AppTheme.bodySize
                            visible: ctl.confirmingBulkDelete
                            text: qsTr("auto.delete_question")
                            color: AppColors.destructive
                            font.bold: true
                        }
                        Button {
                            visible: ctl.confirmingBulkDelete
                            flat: true
                            text: qsTr("auto.yes")
                            font.bold: true
                            enabled: !ctl.busy
                            Material.foreground: AppColors.destructive
                            onClicked: ctl.bulkDelete()
                        }
                        Button {
                            visible: ctl.confirmingBulkDelete
                            flat: true
                            text: qsTr("auto.no")
                            onClicked: ctl.cancelBulkDelete()
                        }
                        Button {
                            flat: true
                            text: qsTr("auto.clear")
                            onClicked: ctl.clearSelection()
                        }
                    }
                }

                // Table
                Item {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: ctl.loading ? 240 : ctl.pageError.length > 0 ? 120 : ctl.rows.length === 0 ? 220 : tableFrame.height

                    SkeletonList {
                        visible: ctl.loading
                        width: parent.width
                        rowCount: 6
                    }
                    Text {
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.bodySize
                        visible: !ctl.loading && ctl.pageError.length > 0
                        anchors.centerIn: parent
                        text: ctl.pageError
                        color: AppColors.destructive
                    }
                    EmptyState {
                        objectName: "noProducts"
                        visible: !ctl.loading && ctl.pageError.length === 0 && ctl.rows.length === 0
                        anchors.fill: parent
                        icon: "inventory_2"
                        message: qsTr("auto.no_products_found")
                    }
                    Rectangle {
                        id: tableFrame
                        visible: !ctl.loading && ctl.pageError.length === 0 && ctl.rows.length > 0
                        width: parent.width
                        height: table.implicitHeight + 2
                        radius: AppRadius.cardR
                        color: AppColors.background
                        border.color: AppColors.border
                        clip: true
                        Flickable {
                            anchors.fill: parent
                            anchors.margins: 1
                            contentWidth: table.width
                            contentHeight: height
                            flickableDirection: Flickable.HorizontalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            interactive: contentWidth > width
                            LedgerTable {
                                id: table
                                objectName: "productTable"
                                width: Math.max(1240, tableFrame.width - 2)
                                boundedHeight: false
                                minimumWidth: 1080
                                border.width: 0
                                rowCount: ctl.rows.length
                                isSelected: (row) => row < ctl.rows.length && ctl.isSelected(ctl.rows[row].localId) && ctl.selectedCount >= 0
                                rowTapEnabled: true
                                onRowTapped: (row) => page.openPage("DesktopProductViewScreen.qml", { productId: ctl.rows[row].localId })
                                columns: {
                                    const cols = [
                                        { label: "", header: headerCheck, width: 52 },
                                        { label: qsTr("auto.item"), flex: 4 },
                                        { label: "SKU", width: 100 },
                                        { label: qsTr("auto.brand"), flex: 2 },
                                        { label: qsTr("auto.category"), flex: 2 },
                                        { label: qsTr("auto.stock"), width: 120 },
                                        { label: qsTr("auto.unit"), width: 70 },
                                        // Prices are never cut: wide enough for "৳১,২৩,৪৫৬.০০".
                                        { label: qsTr("auto.cost"), width: 124, align: "right" },
                                        { label: qsTr("auto.wholesale"), width: 124, align: "right" },
                                        { label: qsTr("auto.sale"), width: 124, align: "right" },
                                        { label: qsTr("auto.vat") + "%", width: 70, align: "right" }
                                    ]
                                    if (ctl.onlineStore)
                                        cols.push({ label: qsTr("auto.online"), width: 90, key: "online" })
                                    cols.push({ label: qsTr("auto.action"), width: 90, key: "action" })
                                    return cols
                                }
                                cellDelegate: Component {
                                    Loader {
                                        readonly property int row: parent ? parent.rowIndex : -1
                                        readonly property int column: parent ? parent.columnIndex : -1
                                        readonly property var product: row >= 0 && row < ctl.rows.length ? ctl.rows[row] : null
                                        readonly property var spec: column >= 0 ? table.columns[column] : null
                                        sourceComponent: !product || !spec ? null
                                            : column === 0 ? checkCell
                                            : spec.key === "online" ? onlineCell
                                            : spec.key === "action" ? actionCell
                                            : column === 5 ? stockCell : textCell
                                    }
                                }
                            }
                        }
                    }
                }

                // Pagination
                RowLayout {
                    visible: !ctl.loading && ctl.rows.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 10
                    Text {
                        textFormat: Text.PlainText
                        font.pixelSize: AppTheme.bodySize
                        text: I18n.fill(qsTr("auto.page_x_of_y"), { page: Fmt.count(ctl.page), total: Fmt.count(ctl.totalPages) })
                        color: AppColors.mutedForeground
                    }
                    Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.per_page"); color: AppColors.mutedForeground }
                    ComboBox {
                        font.pixelSize: AppTheme.fieldSize
                        Layout.preferredWidth: 90
                        model: [10, 20, 50, 100].map(n => ({ value: n, label: Fmt.count(n) }))
                        textRole: "label"
                        valueRole: "value"
                        currentIndex: Math.max(0, [10, 20, 50, 100].indexOf(ctl.limit))
                        onActivated: ctl.setLimit(currentValue)
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        text: qsTr("auto.previous")
                        enabled: ctl.page >= 2
                        onClicked: ctl.goToPage(ctl.page - 1)
                    }
                    Button {
                        objectName: "nextPage"
                        text: qsTr("auto.next")
                        enabled: ctl.page < ctl.totalPages
                        onClicked: ctl.goToPage(ctl.page + 1)
                    }
                }
                Item { implicitHeight: 8 }
            }
        }
    }

    Component {
        id: headerCheck
        CheckBox {
            padding: 0
            checked: ctl.allOnPageSelected
            onClicked: ctl.toggleAllOnPage()
        }
    }
    Component {
        id: checkCell
        CheckBox {
            readonly property var item: parent ? parent.product : null
            padding: 0
            checked: item ? ctl.isSelected(item.localId) && ctl.selectedCount >= 0 : false
            onClicked: if (item) ctl.toggleSelected(item.localId)
        }
    }
    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var item: parent ? parent.product : null
            readonly property int column: parent ? parent.column : -1
            readonly property string tip: column === 4 && item ? item.categoryPath : ""
            width: parent ? parent.width : 0
            elide: Text.ElideRight
            horizontalAlignment: column >= 7 && column <= 10 ? Text.AlignRight : Text.AlignLeft
            font.pixelSize: column === 2 ? AppTheme.smallSize : AppTheme.bodySize
            font.family: column === 2 ? "monospace" : Qt.application.font.family
            font.weight: column === 1 ? Font.DemiBold : Font.Normal
            // The code in small type and an inactive product's texts: muted, in the shade
            // that reads on a row.
            color: column === 2 || (item && !item.isActive) ? table.mutedText : AppColors.foreground
            text: {
                if (!item)
                    return ""
                switch (column) {
                case 1: return item.name
                case 2: return item.sku || "\u2014"
                case 3: return item.brand || "\u2014"
                case 4: return item.categoryName || "\u2014"
                case 6: return item.unitLabel
                case 7: return Fmt.money(item.costPrice)
                case 8: return item.wholesalePrice > 0 ? Fmt.money(item.wholesalePrice) : "\u2014"
                case 9: return Fmt.money(item.salePrice)
                case 10: return item.vatText
                }
                return ""
            }
            MouseArea {
                id: tipArea
                anchors.fill: parent
                hoverEnabled: parent.tip.length > 0
                acceptedButtons: Qt.NoButton
            }
            ToolTip.visible: tipArea.containsMouse && tip.length > 0
            ToolTip.text: tip
        }
    }
    Component {
        id: stockCell
        CatalogueStockBadge {
            readonly property var item: parent ? parent.product : null
            state: item ? item.stockState : ""
            text: item ? item.stockText : ""
        }
    }
    Component {
        id: onlineCell
        MiniToggle {
            readonly property var item: parent ? parent.product : null
            value: item ? item.displayOnline : false
            tooltip: value ? qsTr("auto.product_now_online") : qsTr("auto.product_removed_from_store")
            enabled: ctl.canPublish && !ctl.busy
            opacity: enabled ? 1 : 0.5
            onToggled: (v) => { if (item) ctl.setOnline(item.localId, v) }
        }
    }
    Component {
        id: actionCell
        ToolButton {
            id: dots
            objectName: "productActions"
            readonly property var item: parent ? parent.product : null
            width: 32
            height: 32
            ToolTip.visible: hovered
            ToolTip.text: qsTr("auto.action")
            contentItem: MaterialIcon { name: "more_vert"; size: 18; color: AppColors.mutedForeground }
            // The menu acts on the product its row showed when it opened: a list read
            // again meanwhile (a sync, another page) may put another product on this row.
            onClicked: {
                rowMenu.product = dots.item
                rowMenu.open()
            }
            Menu {
                font.pixelSize: AppTheme.fieldSize
                id: rowMenu
                objectName: "productActionsMenu"
                property var product: null
                y: dots.height
                MenuItem {
                    text: qsTr("auto.view")
                    onTriggered: page.openPage("DesktopProductViewScreen.qml", { productId: rowMenu.product.localId })
                }
                MenuItem {
                    enabled: ctl.canEdit
                    text: qsTr("auto.duplicate")
                    onTriggered: page.openPage("DesktopProductFormScreen.qml", { duplicateId: rowMenu.product.localId })
                }
                MenuItem {
                    enabled: ctl.canEdit
                    text: qsTr("auto.edit")
                    onTriggered: page.openPage("DesktopProductFormScreen.qml", { editId: rowMenu.product.localId })
                }
                MenuItem {
                    objectName: "productDelete"
                    enabled: ctl.canDelete
                    text: qsTr("auto.delete")
                    Material.foreground: AppColors.destructive
                    onTriggered: {
                        confirmDelete.productId = rowMenu.product.localId
                        confirmDelete.productName = rowMenu.product.name
                        ctl.pickForDelete(rowMenu.product.localId)
                        confirmDelete.open()
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDelete
        objectName: "productDeleteDialog"
        property var productId: 0
        property string productName: ""
        contentItem: ColumnLayout {
            spacing: 16
            implicitWidth: 420
            Text {
                Layout.topMargin: 24
                Layout.leftMargin: 24
                text: qsTr("auto.delete_question")
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                text: confirmDelete.productName
                wrapMode: Text.Wrap
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 16
                Layout.bottomMargin: 16
                Button { flat: true; text: qsTr("auto.no"); onClicked: confirmDelete.closeWith(false) }
                Button {
                    flat: true
                    text: qsTr("auto.yes")
                    Material.foreground: AppColors.destructive
                    onClicked: confirmDelete.closeWith(true)
                }
            }
        }
        onFinished: (yes) => { if (yes === true) ctl.deleteProduct(productId) }
    }

    SnackBarHost { id: snack }
}
