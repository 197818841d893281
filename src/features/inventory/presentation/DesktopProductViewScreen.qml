import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One product: its identity, prices with the margin, key facts, variants (once the
// server knows it) and its stock ledger. It follows the local row, so an edit here or
// a change from the server shows at once.
Page {
    id: page
    property var productId: 0
    property bool showDuplicate: true
    background: Rectangle { color: AppColors.canvas }

    ProductViewController {
        id: ctl
        productId: Number(page.productId)
        onNotice: (text, kind) => snack.show(text, kind)
        onClosed: page.close()
    }
    readonly property var p: ctl.product
    // The Repeaters below sit in Quick Layouts, which on Qt 6.4 can keep a pointer to a
    // destroyed delegate until their next polish and crash on it. So their models are
    // fixed counts that never rebuild the delegates; each delegate reads its row here,
    // and the rows follow the product and the language in place.
    readonly property var heroTiles: [
        { label: qsTr("auto.unit"), value: page.p.unit || "" },
        { label: qsTr("auto.stock"), value: page.p.trackInventory ? Fmt.localiseDigits(page.p.stockText) : "\u2014" }
    ]
    readonly property var factRows: [
        { label: "SKU", value: page.p.sku || "", shown: true },
        { label: qsTr("auto.barcode"), value: page.p.barcode || "", shown: !!page.p.barcode },
        { label: qsTr("auto.buy_unit"), value: page.p.purchaseUnit || "", shown: true },
        { label: qsTr("auto.sale_unit"), value: page.p.saleUnit || "", shown: true },
        { label: qsTr("auto.reorder_level"), value: Fmt.localiseDigits(page.p.reorderText || ""), shown: !!page.p.reorderText },
        { label: qsTr("auto.vat"), value: Fmt.localiseDigits(page.p.vatText || ""), shown: !!page.p.vatText }
    ]
    readonly property var priceCards: [
        { label: qsTr("auto.cost_price"), icon: "shopping_cart", amount: page.p.costPrice || 0 },
        { label: qsTr("auto.sale_price"), icon: "sell", amount: page.p.salePrice || 0 },
        { label: qsTr("auto.wholesale_price"), icon: "groups", amount: page.p.wholesalePrice || 0 }
    ]

    function close() {
        if (page.StackView.view)
            page.StackView.view.pop()
    }
    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props)
    }

    BusyIndicator { anchors.centerIn: parent; visible: ctl.loading; running: visible }
    ColumnLayout {
        anchors.centerIn: parent
        visible: !ctl.loading && !ctl.found
        spacing: 12
        Text { text: qsTr("auto.product_not_found"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.fieldSize; Layout.alignment: Qt.AlignHCenter }
        Button { text: qsTr("auto.back_to_products"); flat: true; onClicked: page.close(); Layout.alignment: Qt.AlignHCenter }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.found
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ContentWidth {
            width: scroller.width
            maxWidth: 1100
            ColumnLayout {
                id: body
                width: parent.width
                anchors.top: parent.top
                anchors.topMargin: 20
                spacing: 16

                // Top bar
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    spacing: 10
                    Button {
                        flat: true
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "arrow_back"; size: 18; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                            Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.back_to_products"); color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                        }
                        onClicked: page.close()
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        visible: ctl.canDelete
                        flat: true
                        Material.foreground: AppColors.destructive
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "delete_outline"; size: 18; color: AppColors.destructive; anchors.verticalCenter: parent.verticalCenter }
                            Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.delete"); color: AppColors.destructive; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { implicitHeight: 40; radius: AppTheme.buttonRadius; color: "transparent"; border.color: Qt.alpha(AppColors.destructive, 0.5) }
                        onClicked: { ctl.pickForDelete(); confirmDelete.open() }
                    }
                    Button {
                        visible: page.showDuplicate && ctl.canEdit
                        flat: true
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "content_copy"; size: 18; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                            Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.duplicate"); color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { implicitHeight: 40; radius: AppTheme.buttonRadius; color: "transparent"; border.color: AppColors.border }
                        onClicked: page.openPage("DesktopProductFormScreen.qml", { duplicateId: ctl.productId })
                    }
                    Button {
                        objectName: "editButton"
                        visible: ctl.canEdit
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "edit"; size: 18; color: "white"; anchors.verticalCenter: parent.verticalCenter }
                            Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.edit"); color: "white"; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { implicitHeight: 40; radius: AppTheme.buttonRadius; color: AppColors.primary }
                        onClicked: page.openPage("DesktopProductFormScreen.qml", { editId: ctl.productId })
                    }
                }

                // Hero
                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    padding: 20
                    implicitHeight: hero.implicitHeight + 40
                    RowLayout {
                        id: hero
                        width: parent.width
                        spacing: 18
                        Rectangle {
                            Layout.preferredWidth: 84
                            Layout.preferredHeight: 84
                            Layout.alignment: Qt.AlignTop
                            radius: AppRadius.cardR
                            color: Qt.alpha(AppColors.primary, 0.10)
                            border.color: AppColors.border
                            clip: true
                            Image {
                                id: picture
                                anchors.fill: parent
                                source: page.p.imageUrl || ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                visible: status === Image.Ready
                            }
                            MaterialIcon { anchors.centerIn: parent; visible: !picture.visible; name: "inventory_2"; size: 36; color: AppColors.primary }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                textFormat: Text.PlainText
                                text: "SKU: " + (page.p.sku || "") + (page.p.barcode ? "  \u00B7  " + page.p.barcode : "")
                                font.pixelSize: AppTheme.smallSize
                                font.weight: Font.DemiBold
                                color: AppColors.mutedForeground
                            }
                            Text {
                                textFormat: Text.PlainText
                                Layout.fillWidth: true
                                text: page.p.name || ""
                                font.pixelSize: AppTheme.headlineSize
                                font.bold: true
                                color: AppColors.foreground
                                wrapMode: Text.Wrap
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 8
                                CatalogueChip { visible: !!page.p.brand; text: page.p.brand || ""; tone: AppColors.primary }
                                CatalogueChip { visible: !!page.p.category; text: page.p.category || ""; tone: AppColors.mutedForeground; fill: AppColors.secondary }
                                CatalogueChip {
                                    text: page.p.isActive ? qsTr("auto.active_1") : qsTr("auto.inactive")
                                    tone: page.p.isActive ? AppColors.success : AppColors.destructive
                                }
                                CatalogueChip {
                                    visible: page.p.synced === false
                                    text: qsTr("auto.waiting_to_sync")
                                    tone: AppColors.warning
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                font.pixelSize: AppTheme.bodySize
                                visible: !!page.p.description
                                Layout.fillWidth: true
                                text: page.p.description || ""
                                color: AppColors.mutedForeground
                                wrapMode: Text.Wrap
                            }
                        }
                        Repeater {
                            model: 2
                            delegate: Rectangle {
                                required property int index
                                readonly property var modelData: page.heroTiles[index]
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 120
                                implicitHeight: 64
                                radius: AppRadius.controlR
                                color: AppColors.secondary
                                Column {
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: modelData.label; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: modelData.value; font.pixelSize: AppTheme.bodyLargeSize; font.bold: true; color: AppColors.foreground }
                                }
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 20
                    Layout.rightMargin: 20
                    spacing: 16

                    // Quick facts
                    AppCard {
                        Layout.preferredWidth: 260
                        Layout.alignment: Qt.AlignTop
                        padding: 16
                        implicitHeight: facts.implicitHeight + 32
                        ColumnLayout {
                            id: facts
                            width: parent.width
                            spacing: 0
                            Repeater {
                                model: 6
                                delegate: ColumnLayout {
                                    required property int index
                                    readonly property var modelData: page.factRows[index]
                                    visible: modelData.shown
                                    Layout.fillWidth: true
                                    spacing: 0
                                    RowLayout {
                                        Layout.fillWidth: true
                                        Layout.topMargin: 10
                                        Layout.bottomMargin: 10
                                        Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                        Text {
                                            textFormat: Text.PlainText
                                            font.pixelSize: AppTheme.bodySize
                                            Layout.fillWidth: true
                                            horizontalAlignment: Text.AlignRight
                                            text: modelData.value
                                            font.bold: true
                                            color: AppColors.foreground
                                            wrapMode: Text.Wrap
                                        }
                                    }
                                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: 16

                        // Prices and margin
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            Repeater {
                                model: 3
                                delegate: AppCard {
                                    required property int index
                                    readonly property var modelData: page.priceCards[index]
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    padding: 14
                                    implicitHeight: 86
                                    Column {
                                        width: parent.width
                                        spacing: 8
                                        Row {
                                            spacing: 6
                                            MaterialIcon { name: modelData.icon; size: 16; color: AppColors.primary }
                                            Text { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                        }
                                        Text {
                                            textFormat: Text.PlainText
                                            text: modelData.amount > 0 ? Fmt.money(modelData.amount) : "\u2014"
                                            font.pixelSize: AppTheme.titleLargeSize
                                            font.bold: true
                                            color: modelData.amount > 0 ? AppColors.foreground : AppColors.mutedForeground
                                        }
                                    }
                                }
                            }
                            AppCard {
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                padding: 14
                                implicitHeight: 86
                                Column {
                                    width: parent.width
                                    spacing: 4
                                    Text { text: qsTr("auto.profit_margin"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: Fmt.money(page.p.profit || 0)
                                        font.pixelSize: AppTheme.titleLargeSize
                                        font.bold: true
                                        color: (page.p.profit || 0) >= 0 ? AppColors.success : AppColors.destructive
                                    }
                                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(page.p.marginText || ""); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                                }
                            }
                        }

                        // Variants: only for a product the server says has them.
                        AppCard {
                            objectName: "variantsSection"
                            visible: !!page.p.remoteId && !!page.p.hasVariants
                            Layout.fillWidth: true
                            padding: 16
                            implicitHeight: variantsBox.implicitHeight + 32
                            ColumnLayout {
                                id: variantsBox
                                width: parent.width
                                spacing: 12
                                RowLayout {
                                    Layout.fillWidth: true
                                    Text { Layout.fillWidth: true; text: qsTr("auto.variants"); font.bold: true; font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                                    Button {
                                        flat: true
                                        contentItem: Row {
                                            spacing: 6
                                            MaterialIcon { name: "tune"; size: 16; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                                            Text { font.pixelSize: AppTheme.bodySize; text: qsTr("auto.manage_variants"); color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                                        }
                                        background: Rectangle { implicitHeight: 36; radius: AppTheme.buttonRadius; color: "transparent"; border.color: AppColors.border }
                                        onClicked: page.openPage("DesktopProductVariantsScreen.qml", { productId: page.p.remoteId, productName: page.p.name })
                                    }
                                }
                                BusyIndicator { visible: ctl.variantsLoading && ctl.variants.length === 0; running: visible; Layout.preferredHeight: 28; Layout.preferredWidth: 28 }
                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; visible: ctl.variantsError.length > 0; text: ctl.variantsError; color: AppColors.destructive; Layout.fillWidth: true; wrapMode: Text.Wrap }
                                Text {
                                    font.pixelSize: AppTheme.bodySize
                                    visible: !ctl.variantsLoading && ctl.variantsError.length === 0 && ctl.variants.length === 0
                                    text: qsTr("auto.no_variants_yet")
                                    color: AppColors.mutedForeground
                                }
                                Flow {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Repeater {
                                        model: ctl.variants
                                        delegate: Rectangle {
                                            required property var modelData
                                            width: chip.implicitWidth + 24
                                            height: chip.implicitHeight + 16
                                            radius: AppRadius.controlR
                                            color: modelData.isActive ? AppColors.secondary : Qt.alpha(AppColors.destructive, 0.06)
                                            Column {
                                                id: chip
                                                anchors.centerIn: parent
                                                spacing: 2
                                                Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: modelData.title; font.bold: true; color: AppColors.foreground }
                                                Text { textFormat: Text.PlainText; text: modelData.line; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        // Stock ledger
                        AppCard {
                            Layout.fillWidth: true
                            padding: 16
                            implicitHeight: ledgerBox.implicitHeight + 32
                            ColumnLayout {
                                id: ledgerBox
                                width: parent.width
                                spacing: 12
                                // Anchored rather than laid out: the totals arrive after the
                                // layout has placed them, and a layout left them where the
                                // empty texts ended, one over the other and past the card.
                                Item {
                                    Layout.fillWidth: true
                                    implicitHeight: Math.max(ledgerTitle.implicitHeight, ledgerTotals.implicitHeight)
                                    Text {
                                        id: ledgerTitle
                                        anchors.left: parent.left
                                        anchors.right: ledgerTotals.left
                                        anchors.rightMargin: 16
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: qsTr("auto.stock_ledger")
                                        elide: Text.ElideRight
                                        font.bold: true
                                        font.pixelSize: AppTheme.bodyLargeSize
                                        color: AppColors.foreground
                                    }
                                    Row {
                                        id: ledgerTotals
                                        anchors.right: parent.right
                                        anchors.verticalCenter: parent.verticalCenter
                                        spacing: 16
                                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; visible: ctl.broughtForward.length > 0; text: qsTr("auto.brought_forward") + ": " + Fmt.localiseDigits(ctl.broughtForward); color: AppColors.mutedForeground; font.bold: true }
                                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: qsTr("auto.total_in") + ": " + Fmt.localiseDigits(ctl.totalIn); color: AppColors.success; font.bold: true }
                                        Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: qsTr("auto.total_out") + ": " + Fmt.localiseDigits(ctl.totalOut); color: AppColors.destructive; font.bold: true }
                                    }
                                }
                                // Without the server the list is this device's own.
                                Text {
                                    objectName: "ledgerDeviceOnly"
                                    visible: ctl.ledgerDeviceOnly
                                    Layout.fillWidth: true
                                    wrapMode: Text.WordWrap
                                    text: qsTr("auto.ledger_device_only")
                                    font.pixelSize: AppTheme.smallSize
                                    color: AppColors.warning
                                }
                                ErrorRetry {
                                    visible: ctl.ledgerError.length > 0
                                    compact: true
                                    Layout.fillWidth: true
                                    title: qsTr("auto.ledger_load_failed")
                                    detail: ctl.ledgerError
                                    onRetry: ctl.reloadLedger()
                                }
                                BusyIndicator {
                                    visible: ctl.movementsLoading
                                    running: visible
                                    Layout.alignment: Qt.AlignHCenter
                                    Layout.preferredHeight: 28
                                    Layout.preferredWidth: 28
                                }
                                Text {
                                    font.pixelSize: AppTheme.bodySize
                                    visible: !ctl.movementsLoading && ctl.movements.length === 0
                                    Layout.fillWidth: true
                                    Layout.topMargin: 12
                                    Layout.bottomMargin: 12
                                    horizontalAlignment: Text.AlignHCenter
                                    text: qsTr("auto.no_stock_movement")
                                    color: AppColors.mutedForeground
                                }
                                LedgerTable {
                                    visible: ctl.movements.length > 0
                                    Layout.fillWidth: true
                                    boundedHeight: false
                                    minimumWidth: 700
                                    rowCount: ctl.movements.length
                                    columns: [
                                        { label: qsTr("auto.date"), flex: 2 },
                                        { label: qsTr("auto.type"), flex: 2 },
                                        { label: qsTr("auto.reference"), flex: 2 },
                                        { label: qsTr("auto.qty"), flex: 2, align: "right" },
                                        { label: qsTr("auto.balance"), flex: 2, align: "right" },
                                        { label: qsTr("auto.notes"), flex: 3 }
                                    ]
                                    cellDelegate: Component {
                                        Text {
                                            textFormat: Text.PlainText
                                            font.pixelSize: AppTheme.bodySize
                                            readonly property int r: parent ? parent.rowIndex : -1
                                            readonly property int c: parent ? parent.columnIndex : -1
                                            readonly property var m: r >= 0 && r < ctl.movements.length ? ctl.movements[r] : null
                                            width: parent ? parent.width : 0
                                            elide: Text.ElideRight
                                            horizontalAlignment: c === 3 || c === 4 ? Text.AlignRight : Text.AlignLeft
                                            font.bold: c === 3
                                            font.italic: !!m && m.pending
                                            color: !m ? AppColors.foreground
                                                 : c === 3 ? (m.tone === "in" ? AppColors.success : AppColors.destructive)
                                                 : c === 5 && m.pending ? AppColors.warning : AppColors.foreground
                                            // A movement the server does not have yet is marked as such.
                                            text: !m ? "" : [Fmt.localiseDigits(m.date), m.type, m.reference, Fmt.localiseDigits(m.qty), Fmt.localiseDigits(m.balance),
                                                             m.pending ? qsTr("auto.not_sent_yet") : m.notes][c] || ""
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    AppDialog {
        id: confirmDelete
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 14
            Text { Layout.margins: 24; Layout.bottomMargin: 0; text: qsTr("auto.delete_product_question"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: I18n.fill(qsTr("auto.delete_product_confirm_message"), { name: page.p.name || "" })
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: confirmDelete.closeWith(false) }
                Button { flat: true; text: qsTr("auto.delete"); Material.foreground: AppColors.destructive; onClicked: confirmDelete.closeWith(true) }
            }
        }
        onFinished: (yes) => { if (yes === true) ctl.deleteProduct() }
    }

    SnackBarHost { id: snack }
}
