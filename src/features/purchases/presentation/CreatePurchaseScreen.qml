import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The new-purchase form. The supplier, the lines and the discount live in the
// process-wide purchase cart (the supplier profile presets it through `PurchaseCart`
// before opening this page); the form's own values and every rule are
// NewPurchaseController's. F9 from any field goes to the product search through the
// window-wide key registry. Closing the page leaves the cart as it is.
Page {
    id: page
    readonly property alias form: ctl
    readonly property alias productSearch: search
    readonly property alias supplierPicker: supplierPicker
    background: Rectangle { color: AppColors.canvas }

    NewPurchaseController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.leave()
    }
    KeyRegistration {
        keys: [Qt.Key_F9]
        onActivated: search.focusField()
    }

    function leave() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
    }
    function newSupplier() {
        if (!page.StackView.view)
            return
        const spec = AppMenu.resolveType("AddContactScreen", "নতুন সরবরাহকারী", "New supplier", { initialType: "supplier" })
        page.StackView.view.push(spec.url, { initialType: "supplier" })
    }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.smallSize
        font.bold: true
        color: AppColors.mutedForeground
    }
    component SummaryRow: RowLayout {
        property string label: ""
        property string value: ""
        property bool bold: false
        property color tone: AppColors.foreground
        width: parent ? parent.width : 0
        Text { textFormat: Text.PlainText; text: parent.label; font.pixelSize: AppTheme.bodySize; font.bold: parent.bold; color: AppColors.foreground; Layout.fillWidth: true }
        Text { textFormat: Text.PlainText; text: parent.value; font.pixelSize: AppTheme.bodySize; font.bold: parent.bold; color: parent.tone }
    }
    component LinkText: Text {
        textFormat: Text.PlainText
        signal activated()
        color: AppColors.primary
        font.pixelSize: AppTheme.smallSize
        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: parent.activated() }
    }

    DatePickerDialog {
        id: dates
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (value) => ctl.purchaseDate = value
    }

    // The purchase's actions stay on screen below the scrolling form: at a 1366×800
    // window the save button is never below the fold.
    footer: Rectangle {
        objectName: "purchaseActions"
        implicitHeight: actions.implicitHeight + 20
        color: AppColors.card
        Rectangle { width: parent.width; height: 1; color: AppColors.border }
        GridLayout {
            id: actions
            columns: 2
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(parent.width - 32, 560)
            columnSpacing: 8
            rowSpacing: 6
            // A save whose answer was lost: why the lines are locked, and a retry.
            Rectangle {
                objectName: "purchaseInDoubtBanner"
                visible: ctl.purchaseInDoubt
                Layout.fillWidth: true
                Layout.row: 0
                Layout.column: 0
                Layout.columnSpan: 2
                implicitHeight: purchaseInDoubtBannerColumn.implicitHeight + 16
                radius: AppRadius.surfaceR
                color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                border.color: AppColors.warning
                ColumnLayout {
                    id: purchaseInDoubtBannerColumn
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
                    Button {
                        objectName: "purchaseInDoubtBannerRetry"
                        Layout.alignment: Qt.AlignRight
                        flat: true
                        enabled: !ctl.saving && !ctl.cartSaving
                        text: qsTr("auto.retry_now")
                        onClicked: ctl.retryNow()
                    }
                }
            }
            Button {
                objectName: "savePurchaseButton"
                Layout.row: 1
                Layout.column: 1
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                highlighted: true
                enabled: ctl.canSave
                text: ctl.saving ? "" : qsTr("auto.save_purchase") + (ctl.lineCount > 0 ? " \u00B7 " + Fmt.money(ctl.grandTotal) : "")
                BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: ctl.saving; visible: running }
                onClicked: ctl.save()
            }
            Button {
                flat: true
                Layout.row: 1
                Layout.column: 0
                text: qsTr("auto.cancel")
                onClicked: page.leave()
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        ColumnLayout {
            width: Math.min(scroll.availableWidth, 1400)
            x: Math.max(0, (scroll.availableWidth - width) / 2)
            spacing: 12

            PurchasesTabBar { Layout.fillWidth: true; current: "purchases" }

            RowLayout {
                Layout.leftMargin: 16
                spacing: 8
                Button {
                    flat: true
                    text: "\u2190 " + qsTr("auto.purchases")
                    onClicked: page.leave()
                }
                Text { text: "|"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                Text {
                    objectName: "purchaseTitle"
                    text: qsTr("auto.new_purchase")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
            }

            AppCard {
                enabled: !ctl.cartSaving // a save runs: nothing of this purchase changes until its answer
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                padding: 18
                RowLayout {
                    width: parent.width
                    spacing: 16
                    ColumnLayout {
                        Layout.preferredWidth: 2
                        Layout.fillWidth: true
                        RowLayout {
                            FieldLabel { text: qsTr("auto.supplier_star"); Layout.fillWidth: true }
                            LinkText {
                                objectName: "newSupplierLink"
                                text: "+ " + qsTr("auto.new_supplier")
                                onActivated: page.newSupplier()
                            }
                        }
                        PurchaseSupplierPicker { id: supplierPicker; form: ctl; Layout.fillWidth: true }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 1
                        Layout.fillWidth: true
                        FieldLabel { text: qsTr("auto.date") }
                        Button {
                            objectName: "purchaseDateButton"
                            flat: true
                            text: ctl.purchaseDateText
                            font.pixelSize: AppTheme.bodySize
                            leftPadding: 36
                            Layout.fillWidth: true
                            MaterialIcon { name: "event"; size: 18; color: AppColors.mutedForeground; x: 10; anchors.verticalCenter: parent.verticalCenter }
                            onClicked: { dates.selectedDate = ctl.purchaseDate; dates.open() }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 24
                spacing: 16
                AppCard {
                    enabled: !ctl.cartSaving
                    Layout.preferredWidth: 17
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    padding: 18
                    Column {
                        width: parent.width
                        spacing: 12
                        SaleProductSearch { id: search; objectName: "productSearch"; form: ctl; width: parent.width }
                        SaleItemsTable {
                            width: parent.width
                            lines: ctl.lines
                            form: ctl
                            priceHeader: qsTr("auto.cost")
                            emptyIcon: "inventory"
                            removeTip: qsTr("ui_purchases.remove_item")
                            onBackToSearch: search.focusField()
                            onRefused: (text) => snack.show(text, "error")
                            // The cost last paid to this supplier, until the user sets one.
                            priceHint: Component {
                                Text {
                                    textFormat: Text.PlainText
                                    id: hint
                                    readonly property var lastCost: parent && parent.row && ctl.lastCostRevision >= 0
                                        ? ctl.lastCostFor(parent.row.productId) : ({})
                                    objectName: "lastCostLink"
                                    visible: lastCost.unitCost !== undefined
                                    height: visible ? implicitHeight : 0
                                    horizontalAlignment: Text.AlignHCenter
                                    text: visible ? qsTr("auto.last") + " " + lastCost.money : ""
                                    font.pixelSize: AppTheme.captionSize - 1
                                    font.underline: true
                                    color: AppColors.mutedForeground
                                    MouseArea {
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: if (hint.parent && hint.parent.row) ctl.useLastCost(hint.parent.row.productId)
                                    }
                                }
                            }
                        }
                    }
                }
                ColumnLayout {
                    Layout.preferredWidth: 10
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 10
                    AppCard {
                        enabled: !ctl.cartSaving
                        Layout.fillWidth: true
                        padding: 18
                        Column {
                            width: parent.width
                            spacing: 8
                            SummaryRow { label: qsTr("auto.items_total"); value: Fmt.money(ctl.subTotal); bold: true }
                            RowLayout {
                                width: parent.width
                                Text { text: qsTr("auto.discount"); font.pixelSize: AppTheme.bodySize; Layout.fillWidth: true }
                                Row {
                                    Button {
                                        text: "\u09F3"
                                        flat: ctl.discountType !== "amount"
                                        highlighted: ctl.discountType === "amount"
                                        onClicked: ctl.discountType = "amount"
                                    }
                                    Button {
                                        text: "%"
                                        flat: ctl.discountType !== "percent"
                                        highlighted: ctl.discountType === "percent"
                                        onClicked: ctl.discountType = "percent"
                                    }
                                }
                                TextField {
                                    maximumLength: TextLimits.number
                                    objectName: "discountField"
                                    font.pixelSize: AppTheme.fieldSize
                                    Layout.preferredWidth: 88
                                    horizontalAlignment: Text.AlignRight
                                    inputMethodHints: Qt.ImhFormattedNumbersOnly
                                    text: Fmt.localiseDigits(ctl.discountText)
                                    onTextEdited: ctl.discountText = text
                                    onActiveFocusChanged: if (activeFocus) selectAll()
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "discountError"
                                visible: text.length > 0
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: ctl.discountError
                                color: AppColors.destructive
                                font.pixelSize: AppTheme.captionSize
                            }
                            SummaryRow { visible: ctl.discount > 0.005; label: qsTr("auto.discount_label"); value: "\u2212 " + Fmt.money(ctl.discount) }
                            Rectangle {
                                width: parent.width
                                height: 40
                                radius: 8
                                color: AppColors.tintPrimary
                                SummaryRow { anchors.verticalCenter: parent.verticalCenter; x: 10; width: parent.width - 20; label: qsTr("auto.grand_total"); value: Fmt.money(ctl.grandTotal); bold: true; tone: AppColors.primary }
                            }
                            Rectangle {
                                objectName: "dueBox"
                                visible: ctl.showDueBox
                                width: parent.width
                                height: visible ? dueColumn.implicitHeight + 16 : 0
                                radius: 8
                                color: "transparent"
                                border.color: AppColors.border
                                Column {
                                    id: dueColumn
                                    x: 10
                                    y: 8
                                    width: parent.width - 20
                                    spacing: 6
                                    SummaryRow {
                                        label: ctl.due > 0 ? qsTr("auto.previous_due") : qsTr("auto.previous_credit")
                                        value: (ctl.due > 0 ? "+ " + Fmt.money(ctl.due) : "\u2212 " + Fmt.money(-ctl.due))
                                        tone: ctl.due > 0 ? AppColors.destructive : AppColors.success
                                    }
                                    SummaryRow { label: qsTr("auto.total_payable"); value: Fmt.money(Math.max(0, ctl.payable)); bold: true }
                                }
                            }
                            FieldLabel { text: qsTr("auto.payment_method") }
                            ComboBox {
                                objectName: "paymentMethod"
                                width: parent.width
                                font.pixelSize: AppTheme.fieldSize
                                model: ctl.paymentMethods
                                textRole: "label"
                                valueRole: "key"
                                displayText: qsTr(currentIndex >= 0 ? ctl.paymentMethods[currentIndex].label : "auto.cash")
                                currentIndex: Math.max(0, ctl.paymentMethods.findIndex(m => m.key === ctl.paymentMethod))
                                delegate: ItemDelegate {
                                    required property var modelData
                                    width: parent ? parent.width : 0
                                    text: qsTr(modelData.label)
                                }
                                onActivated: (i) => ctl.paymentMethod = ctl.paymentMethods[i].key
                            }
                            FieldLabel { text: qsTr("auto.paid") }
                            TextField {
                                maximumLength: TextLimits.number
                                objectName: "paidField"
                                font.pixelSize: AppTheme.fieldSize
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                text: Fmt.localiseDigits(ctl.paidText)
                                onTextEdited: ctl.paidText = text
                                onActiveFocusChanged: if (activeFocus) selectAll()
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "paidError"
                                visible: text.length > 0
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: ctl.paidError
                                color: AppColors.destructive
                                font.pixelSize: AppTheme.captionSize
                            }
                            Row {
                                anchors.right: parent.right
                                spacing: 12
                                LinkText { objectName: "billOnlyLink"; visible: ctl.offerBillOnly; text: qsTr("auto.bill_only"); onActivated: ctl.billOnly() }
                                LinkText { objectName: "fullLink"; visible: ctl.offerBillOnly; text: qsTr("auto.full"); onActivated: ctl.full() }
                                LinkText { objectName: "fullAmountLink"; visible: !ctl.offerBillOnly; text: qsTr("auto.full_amount"); onActivated: ctl.full() }
                            }
                            Rectangle {
                                objectName: "statusOutstanding"
                                visible: ctl.paymentStatus === "outstanding"
                                width: parent.width
                                height: visible ? 40 : 0
                                radius: 8
                                color: Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.08)
                                SummaryRow {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: 10
                                    width: parent.width - 20
                                    label: qsTr("auto.outstanding")
                                    value: Fmt.money(ctl.balance)
                                    tone: AppColors.destructive
                                    bold: true
                                }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "statusPaid"
                                visible: ctl.paymentStatus === "paid"
                                text: "\u2713 " + qsTr("auto.fully_paid")
                                color: AppColors.success
                                font.pixelSize: AppTheme.bodySize
                                font.bold: true
                            }
                            Column {
                                objectName: "statusAdvance"
                                visible: ctl.paymentStatus === "advance"
                                width: parent.width
                                spacing: 4
                                SummaryRow { label: qsTr("auto.advance_credit"); value: Fmt.money(-ctl.balance); tone: AppColors.success; bold: true }
                                Text {
                                    width: parent.width
                                    wrapMode: Text.Wrap
                                    text: qsTr("auto.advance_credit_explanation")
                                    color: AppColors.mutedForeground
                                    font.pixelSize: AppTheme.captionSize
                                }
                            }
                            FieldLabel { text: qsTr("auto.notes") }
                            TextField {
                                maximumLength: TextLimits.note
                                objectName: "notesField"
                                width: parent.width
                                font.pixelSize: AppTheme.fieldSize
                                placeholderText: qsTr("auto.optional")
                                text: ctl.notes
                                onTextEdited: ctl.notes = text
                            }
                        }
                    }
                    Text {
                        objectName: "cartSavingNotice"
                        visible: ctl.cartSaving
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        horizontalAlignment: Text.AlignHCenter
                        text: qsTr("auto.a_purchase_is_being_saved")
                        color: AppColors.mutedForeground
                        font.pixelSize: AppTheme.bodySize
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
