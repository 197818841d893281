import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The point-of-sale counter: product tiles on the left, the one sales cart on the right,
// payment in one or more tenders, held sales, and the sale recorded on the server in one
// request. While a checkout runs the cart is read-only, so the lines sold are the lines
// sent; while a sale's answer is lost (in doubt) it stays so, Pay only sends that sale
// again, and hold, recall or clear ask first and park it with its request.
Page {
    id: page
    objectName: "fastBillingScreen"
    background: Rectangle { color: AppColors.canvas }
    readonly property bool locked: ctl.cartLocked || ctl.busy
    // What may still be done to a cart whose sale is in doubt: park it (asking first).
    readonly property bool parkable: !ctl.busy && (!ctl.cartLocked || ctl.saleInDoubt)
    // The counter's sale or the sale form's, whose answer was lost: Pay only sends it again.
    readonly property bool inDoubt: ctl.saleInDoubt || ctl.formSaleInDoubt

    FastBillingController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onNothingFound: (text) => snack.show(text, "default", 1000)
        onSaleCompleted: (sale) => page.openDialog(saleComplete, { sale: sale })
    }

    function openPage(file) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(file))
    }
    function openDialog(component, properties) {
        const d = component.createObject(page, properties || {})
        d.closed.connect(() => d.destroy())
        d.open()
        return d
    }
    function startCheckout() {
        if (page.locked || !ctl.productsReady)
            return
        if (SalesCart.itemCount === 0) {
            snack.show(qsTr("auto.cart_is_empty"), "default")
            return
        }
        const d = openDialog(paymentDialog, { total: SalesCart.grandTotal })
        d.finished.connect((value) => {
            if (value)
                ctl.pay(value.legs, value.keepExcess)
        })
    }

    // A sale in doubt is parked with its request only once the user agreed.
    function askFirst(action) {
        if (!ctl.saleInDoubt) {
            action()
            return
        }
        parkDialog.action = action
        parkDialog.open()
    }

    // A held sale comes back at once unless some of its lines cannot come back or a
    // basket in hand would be replaced: then only once the user agreed.
    function recallAsking(key) {
        const question = ctl.recallQuestion(key)
        if (question === "") {
            ctl.recall(key)
            return
        }
        recallDialog.key = key
        recallDialog.question = question
        recallDialog.open()
    }

    // The list as read now; a store that cannot be read opens no list (its error shows).
    function showHeldSales() {
        const rows = ctl.heldSales()
        if (!ctl.heldStoreFailed)
            openDialog(heldDialog, { rows: rows })
    }

    Component { id: paymentDialog; CounterPaymentDialog { } }
    Component { id: lineEditor; CounterLineEditor { controller: ctl } }
    Component {
        id: heldDialog
        HeldSalesDialog {
            controller: ctl
            onRecallRequested: (key) => page.askFirst(() => page.recallAsking(key))
        }
    }
    AppDialog {
        id: parkDialog
        objectName: "parkInDoubtDialog"
        property var action: null
        onFinished: (value) => {
            if (value === true && action)
                action()
            action = null
        }
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("ui_sales.park_in_doubt_title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text { Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("ui_sales.park_in_doubt_question"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Item { Layout.fillWidth: true }
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: parkDialog.closeWith(false) }
                Button { objectName: "parkInDoubtConfirm"; highlighted: true; text: qsTr("auto.hold"); onClicked: parkDialog.closeWith(true) }
            }
        }
    }
    AppDialog {
        id: recallDialog
        objectName: "recallHeldDialog"
        property string key: ""
        property string question: ""
        onFinished: (value) => {
            if (value === true && key !== "")
                ctl.recall(key)
            key = ""
        }
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("ui_sales.recall_title"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; objectName: "recallQuestion"; Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.fillWidth: true; wrapMode: Text.Wrap; text: recallDialog.question; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Item { Layout.fillWidth: true }
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: recallDialog.closeWith(false) }
                Button { objectName: "recallConfirm"; highlighted: true; text: qsTr("auto.recall"); onClicked: recallDialog.closeWith(true) }
            }
        }
    }
    Component {
        id: saleComplete
        SaleCompleteDialog {
            onFinished: (value) => {
                ctl.saleDialogClosed()
                if (value === "print")
                    page.openDialog(receiptPreview, { sale: sale })
                search.forceActiveFocus()
            }
        }
    }
    Component { id: receiptPreview; CounterReceiptPreview { controller: ctl } }
    Component {
        id: scanPage
        BarcodeCameraScreen {
            id: scanner
            onCodeEntered: (code) => { scanner.StackView.view.pop(); page.scanning = false; ctl.scanned(code) }
            onCancelled: { scanner.StackView.view.pop(); page.scanning = false }
        }
    }
    property bool scanning: false

    header: ToolBar {
        Material.background: AppColors.card
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 12
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: qsTr("ui_sales.fast_billing")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "returnsButton"
                text: qsTr("auto.pos_return")
                icon.source: ""
                onClicked: page.openPage("DesktopPosReturnsScreen.qml")
            }
            ToolButton {
                objectName: "zReportButton"
                text: qsTr("auto.z_report")
                onClicked: page.openPage("DesktopZReportScreen.qml")
            }
            ToolButton {
                id: heldButton
                objectName: "heldButton"
                text: qsTr("auto.held_sales")
                enabled: page.parkable
                onClicked: page.showHeldSales()
                Rectangle {
                    visible: ctl.heldCount > 0
                    width: 18
                    height: 18
                    radius: 9
                    color: AppColors.destructive
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 2
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: Fmt.count(ctl.heldCount)
                        color: "white"
                        font.pixelSize: AppTheme.captionSize
                        font.bold: true
                    }
                }
            }
            ToolButton {
                objectName: "clearAllButton"
                visible: SalesCart.itemCount > 0 || ctl.saleInDoubt
                enabled: page.parkable
                text: qsTr("ui_sales.clear_all")
                onClicked: page.askFirst(() => ctl.clearAll())
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Left pane: search and tiles.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                TextField {
                    maximumLength: TextLimits.search
                    font.pixelSize: AppTheme.fieldSize
                    id: search
                    objectName: "counterSearch"
                    Layout.fillWidth: true
                    placeholderText: qsTr("auto.search_product_ellipsis")
                    leftPadding: 40
                    text: ctl.searchText
                    enabled: !page.locked
                    focus: true
                    Component.onCompleted: forceActiveFocus()
                    onTextEdited: ctl.searchText = text
                    Keys.onReturnPressed: if (ctl.submitSearch()) { search.text = ""; search.forceActiveFocus() }
                    Keys.onEnterPressed: if (ctl.submitSearch()) { search.text = ""; search.forceActiveFocus() }
                    MaterialIcon {
                        name: "search"
                        size: 20
                        color: AppColors.mutedForeground
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                ToolButton {
                    objectName: "scanButton"
                    enabled: !page.scanning && !page.locked
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("auto.scan_barcode")
                    contentItem: MaterialIcon {
                        name: "qr_code_scanner"
                        size: 22
                        color: parent.enabled ? AppColors.foreground : AppColors.mutedForeground
                    }
                    onClicked: {
                        if (!page.StackView.view)
                            return
                        page.scanning = true
                        page.StackView.view.push(scanPage)
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.loading
                    running: visible
                }
                ErrorRetry {
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length > 0
                    title: ctl.loadError
                    onRetry: ctl.retryProducts()
                }
                Text {
                    objectName: "noProducts"
                    anchors.centerIn: parent
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.grid.count === 0
                    text: qsTr("auto.there_are_no_products")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.bodySize
                }
                GridView {
                    id: grid
                    objectName: "productGrid"
                    anchors.fill: parent
                    visible: !ctl.loading && ctl.loadError.length === 0
                    clip: true
                    // The tiles follow the search and the category at every keystroke:
                    // none is built ahead to be cancelled when they shrink past it.
                    cacheBuffer: 0
                    model: ctl.grid
                    cellWidth: Math.floor(width / 5)
                    cellHeight: Math.floor(cellWidth * 0.86)
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Item {
                        id: tile
                        required property var localId
                        required property string name
                        required property string price
                        required property bool inCart
                        required property string cartQty
                        width: grid.cellWidth
                        height: grid.cellHeight
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 5
                            radius: AppTheme.cardRadius
                            color: tile.inCart ? AppColors.tintPrimary : AppColors.card
                            border.color: tile.inCart ? AppColors.primary : AppColors.border
                            border.width: tile.inCart ? 2 : 1
                            opacity: page.locked ? 0.6 : 1
                            ColumnLayout {
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 4
                                MaterialIcon {
                                    name: "inventory_2"
                                    size: 26
                                    color: AppColors.primary
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    Layout.fillWidth: true
                                    Layout.fillHeight: true
                                    text: tile.name
                                    wrapMode: Text.Wrap
                                    maximumLineCount: 2
                                    elide: Text.ElideRight
                                    font.pixelSize: AppTheme.bodySize
                                    font.weight: Font.DemiBold
                                    color: AppColors.foreground
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    text: tile.price
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: true
                                    color: AppColors.primary
                                }
                            }
                            Rectangle {
                                visible: tile.inCart
                                anchors.top: parent.top
                                anchors.right: parent.right
                                anchors.margins: 6
                                radius: 10
                                height: 20
                                width: qtyText.implicitWidth + 12
                                color: AppTheme.filledFill
                                Text {
                                    textFormat: Text.PlainText
                                    id: qtyText
                                    anchors.centerIn: parent
                                    text: tile.cartQty
                                    color: "white"
                                    font.pixelSize: AppTheme.captionSize
                                    font.bold: true
                                }
                            }
                            MouseArea {
                                anchors.fill: parent
                                enabled: !page.locked
                                cursorShape: Qt.PointingHandCursor
                                onClicked: ctl.addProduct(tile.localId)
                            }
                        }
                    }
                }
            }
        }

        // Right pane: the cart.
        Rectangle {
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            color: AppColors.card
            border.color: AppColors.border

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8

                PartyField {
                    objectName: "counterCustomer"
                    Layout.fillWidth: true
                    label: qsTr("auto.customer")
                    partyType: "customer"
                    placeholder: qsTr("auto.walk_in")
                    value: ctl.customer
                    clearable: !page.locked
                    enabled: !page.locked
                    onChanged: (party) => ctl.chooseCustomer(party)
                    onCleared: ctl.clearCustomer()
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Text {
                        anchors.centerIn: parent
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        visible: ctl.lines.length === 0
                        text: qsTr("auto.cart_empty_nclick_on_product")
                        wrapMode: Text.Wrap
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                    ListView {
                        id: linesView
                        objectName: "cartLines"
                        anchors.fill: parent
                        clip: true
                        model: ctl.lines
                        spacing: 2
                        ScrollBar.vertical: DesktopScrollBar {}
                        // Two rows, so the cart's narrow width goes to the texts: the name with
                        // the line's amount, then the price and the hint with the quantity's
                        // buttons. Neither text is cut: each wraps when it is long. The scroll
                        // bar keeps a strip of its own, so a long cart's amounts and + buttons
                        // never sit under it.
                        delegate: Rectangle {
                            id: lineRow
                            required property var modelData
                            width: linesView.width - linesView.ScrollBar.vertical.width
                            height: Math.max(52, lineColumn.implicitHeight + 8)
                            color: lineTap.containsMouse ? AppColors.canvas : "transparent"
                            radius: 6
                            MouseArea {
                                id: lineTap
                                anchors.fill: parent
                                hoverEnabled: true
                                enabled: !page.locked
                                onClicked: page.openDialog(lineEditor, { line: lineRow.modelData })
                            }
                            ColumnLayout {
                                id: lineColumn
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                anchors.leftMargin: 4
                                anchors.rightMargin: 4
                                spacing: 0
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 8
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: lineRow.modelData.name
                                        wrapMode: Text.Wrap
                                        font.pixelSize: AppTheme.bodySize
                                        font.weight: Font.DemiBold
                                        color: AppColors.foreground
                                    }
                                    // The line's amount is never cut: the name gives way.
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.alignment: Qt.AlignTop
                                        horizontalAlignment: Text.AlignRight
                                        text: lineRow.modelData.totalText
                                        font.pixelSize: AppTheme.smallSize
                                        color: AppColors.foreground
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: lineRow.modelData.priceText + " · " + qsTr("auto.tap_to_edit")
                                        wrapMode: Text.Wrap
                                        font.pixelSize: AppTheme.captionSize
                                        color: AppColors.mutedForeground
                                    }
                                    ToolButton {
                                        implicitWidth: 28
                                        implicitHeight: 28
                                        enabled: !page.locked
                                        Accessible.name: qsTr("ui_sales.decrease_qty")
                                        contentItem: MaterialIcon { name: "remove"; size: 16; color: AppColors.foreground }
                                        onClicked: ctl.decrease(lineRow.modelData.productId)
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        text: lineRow.modelData.qtyText
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        color: AppColors.foreground
                                    }
                                    ToolButton {
                                        implicitWidth: 28
                                        implicitHeight: 28
                                        enabled: !page.locked
                                        Accessible.name: qsTr("ui_sales.increase_qty")
                                        contentItem: MaterialIcon { name: "add"; size: 16; color: AppColors.foreground }
                                        onClicked: ctl.increase(lineRow.modelData.productId)
                                    }
                                }
                            }
                        }
                    }
                }

                // Totals.
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    CounterSummaryRow { label: qsTr("auto.sub_total"); value: Fmt.money(SalesCart.subTotal) }
                    LayoutRepeater {
                        model: ctl.promotions
                        CounterSummaryRow {
                            required property var modelData
                            label: modelData.name
                            value: modelData.amountText
                            valueColor: AppColors.success
                        }
                    }
                    CounterSummaryRow {
                        visible: SalesCart.discount > 0
                        label: qsTr("auto.discount")
                        value: "-" + Fmt.money(SalesCart.discount)
                        valueColor: AppColors.destructive
                    }
                    CounterSummaryRow {
                        visible: SalesCart.vatAmount > 0
                        label: qsTr("auto.vat")
                        value: Fmt.money(SalesCart.vatAmount)
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
                    CounterSummaryRow {
                        objectName: "grandTotal"
                        bold: true
                        label: qsTr("auto.total_1")
                        value: Fmt.money(SalesCart.grandTotal)
                        valueColor: AppColors.primary
                    }
                }

                Rectangle {
                    objectName: "saleInDoubtBanner"
                    visible: page.inDoubt
                    Layout.fillWidth: true
                    implicitHeight: doubtColumn.implicitHeight + 16
                    radius: AppRadius.surfaceR
                    color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                    border.color: AppColors.warning
                    ColumnLayout {
                        id: doubtColumn
                        anchors.fill: parent
                        anchors.margins: 8
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            text: ctl.doubtText
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.foreground
                        }
                    }
                }
                Button {
                    objectName: "holdButton"
                    Layout.fillWidth: true
                    text: qsTr("auto.hold")
                    flat: true
                    enabled: SalesCart.itemCount > 0 && page.parkable
                    onClicked: page.askFirst(() => ctl.hold())
                }
                Button {
                    id: payButton
                    objectName: "payButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    // Also while a checkout started elsewhere (a counter closed and
                    // opened again, the sale form) still runs on the shared cart, and
                    // until the products are loaded, which name the lines server ids.
                    // In doubt it sends the same sale again, tenders and all.
                    enabled: page.inDoubt ? !ctl.busy : SalesCart.itemCount > 0 && !page.locked && ctl.productsReady
                    Material.background: AppTheme.readable(page.inDoubt ? AppColors.warning : AppColors.success, "white")
                    Material.foreground: "white"
                    text: ctl.busy ? "" : page.inDoubt ? qsTr("ui_sales.retry_now")
                        : I18n.fill(qsTr("ui_sales.pay_amount"), { amount: Fmt.money(SalesCart.grandTotal) })
                    onClicked: page.inDoubt ? ctl.retryNow() : page.startCheckout()
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: ctl.busy
                        running: visible
                        Material.accent: "white"
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
