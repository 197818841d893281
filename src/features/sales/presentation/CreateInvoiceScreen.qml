import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The new-sale form, and the edit of a server invoice when `invoiceId` is given. The
// lines, the customer and the discount live in the process-wide cart; the form's own
// values and every rule are NewSaleController's. F9 from any field goes to the
// product search through the window-wide key registry. The credit-limit banner follows
// the chosen customer's dues while the setting asks for it.
Page {
    id: page
    property string invoiceId: ""
    readonly property alias form: ctl
    readonly property alias productSearch: search
    readonly property alias customerPicker: customerPicker
    background: Rectangle { color: AppColors.canvas }

    NewSaleController {
        id: ctl
        invoiceId: page.invoiceId
        onNotice: (text, kind) => snack.show(text, kind)
        onSaved: page.leave()
        onConfirmationRequested: (name, amount) => {
            confirm.customerName = name
            confirm.amount = amount
            confirm.open()
        }
    }
    KeyRegistration {
        keys: [Qt.Key_F9]
        onActivated: search.focusField()
    }
    Component.onDestruction: ctl.close()

    function leave() {
        if (page.StackView.view && page.StackView.view.depth > 1)
            page.StackView.view.pop()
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
    component DateButton: Button {
        property string shown: ""
        flat: true
        text: shown
        font.pixelSize: AppTheme.bodySize
        leftPadding: 36
        Layout.fillWidth: true
        MaterialIcon { name: "event"; size: 18; color: AppColors.mutedForeground; x: 10; anchors.verticalCenter: parent.verticalCenter }
    }

    DatePickerDialog {
        id: dates
        property string which: "invoice"
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (value) => { if (which === "invoice") ctl.invoiceDate = value; else ctl.dueDate = value }
    }

    // The sale's actions stay on screen below the scrolling form: at a 1366×800 window
    // the complete button is never below the fold (a first click that only scrolls).
    footer: Rectangle {
        objectName: "saleActions"
        visible: !ctl.loading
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
                objectName: "saleInDoubtBanner"
                visible: ctl.saleInDoubt
                Layout.fillWidth: true
                Layout.row: 0
                Layout.column: 0
                Layout.columnSpan: 2
                implicitHeight: saleInDoubtBannerColumn.implicitHeight + 16
                radius: AppRadius.surfaceR
                color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
                border.color: AppColors.warning
                ColumnLayout {
                    id: saleInDoubtBannerColumn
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
                        objectName: "saleInDoubtBannerRetry"
                        Layout.alignment: Qt.AlignRight
                        flat: true
                        enabled: !ctl.submitting
                        text: qsTr("ui_sales.retry_now")
                        onClicked: ctl.retryNow()
                    }
                }
            }
            Button {
                objectName: "completeButton"
                Layout.row: 1
                Layout.column: 1
                Layout.fillWidth: true
                Layout.preferredHeight: 52
                highlighted: true
                enabled: ctl.canComplete
                text: ctl.submitting ? "" : qsTr("auto.complete_sale") + (ctl.lineCount > 0 ? " \u00B7 " + Fmt.money(ctl.grandTotal) : "")
                BusyIndicator { anchors.centerIn: parent; width: 24; height: 24; running: ctl.submitting; visible: running }
                onClicked: ctl.complete()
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

            SalesTabBar { Layout.fillWidth: true; current: "invoices" }

            RowLayout {
                Layout.leftMargin: 16
                spacing: 8
                Button {
                    flat: true
                    text: "\u2190 " + qsTr("auto.sales")
                    onClicked: page.leave()
                }
                Text { text: "|"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                Text {
                    textFormat: Text.PlainText
                    objectName: "saleTitle"
                    text: ctl.isEdit ? qsTr("ui_sales.edit_invoice") : qsTr("auto.new_sale")
                    font.pixelSize: AppTheme.titleSize
                    font.bold: true
                    color: AppColors.foreground
                }
            }

            Column {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 8
                CreditLimitBanner {
                    id: creditBanner
                    objectName: "creditLimitBannerSlot"
                    width: parent.width
                    customer: ctl.showCreditLimitBanner ? ctl.creditCustomer : null
                    amount: ctl.creditAmount
                }
                SaleBanner { objectName: "sameDayBanner"; tone: AppColors.warning; text: ctl.sameDayText }
                SaleBanner { objectName: "belowCostBanner"; tone: AppColors.destructive; text: ctl.belowCostText }
            }

            SkeletonList {
                visible: ctl.loading
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                rowCount: 8
            }

            AppCard {
                visible: !ctl.loading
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
                            FieldLabel { text: qsTr("auto.customer"); Layout.fillWidth: true }
                            Text {
                                textFormat: Text.PlainText
                                text: "+ " + qsTr("auto.new_customer")
                                color: AppColors.primary
                                font.pixelSize: AppTheme.smallSize
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: if (page.StackView.view) page.StackView.view.push(
                                        AppMenu.resolveType("AddContactScreen", "নতুন গ্রাহক", "New customer", { initialType: "customer" }).url,
                                        { initialType: "customer" })
                                }
                            }
                        }
                        SaleCustomerPicker { id: customerPicker; form: ctl; Layout.fillWidth: true }
                        Text {
                            textFormat: Text.PlainText
                            visible: ctl.wholesaleCustomer
                            text: "\uD83C\uDFEC " + qsTr("auto.wholesale_pricing_applied")
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.primary
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 1
                        Layout.fillWidth: true
                        FieldLabel { text: qsTr("auto.date") }
                        DateButton {
                            objectName: "invoiceDateButton"
                            shown: ctl.invoiceDateText
                            onClicked: { dates.which = "invoice"; dates.selectedDate = ctl.invoiceDate; dates.open() }
                        }
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 1
                        Layout.fillWidth: true
                        FieldLabel { text: qsTr("auto.due_date") }
                        DateButton {
                            shown: ctl.dueDateText
                            onClicked: { dates.which = "due"; dates.selectedDate = isNaN(ctl.dueDate) ? Fmt.today() : ctl.dueDate; dates.open() }
                        }
                    }
                }
            }

            RowLayout {
                visible: !ctl.loading
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 24
                spacing: 16
                AppCard {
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
                            onBackToSearch: search.focusField()
                            onRefused: (text) => snack.show(text, "error")
                        }
                    }
                }
                ColumnLayout {
                    Layout.preferredWidth: 10
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 10
                    AppCard {
                        Layout.fillWidth: true
                        padding: 18
                        Column {
                            width: parent.width
                            spacing: 8
                            SummaryRow { label: qsTr("auto.items_total"); value: Fmt.money(ctl.subTotal); bold: true }
                            SummaryRow { visible: ctl.vatAmount > 0.005; label: qsTr("auto.vat"); value: "+ " + Fmt.money(ctl.vatAmount) }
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
                            // Each promotion in force, so that the rows add up to the total.
                            Repeater {
                                model: ctl.promotions
                                SummaryRow {
                                    objectName: "promotionRow"
                                    width: parent.width
                                    label: modelData.name
                                    value: "\u2212 " + Fmt.money(modelData.amount)
                                    tone: AppColors.success
                                }
                            }
                            Rectangle {
                                width: parent.width
                                height: 40
                                radius: 8
                                color: AppColors.tintPrimary
                                SummaryRow { anchors.verticalCenter: parent.verticalCenter; x: 10; width: parent.width - 20; label: qsTr("auto.grand_total"); value: Fmt.money(ctl.grandTotal); bold: true; tone: AppColors.primary }
                            }
                            Column {
                                visible: ctl.showPreviousDue
                                width: parent.width
                                spacing: 6
                                SummaryRow {
                                    label: ctl.previousDue > 0 ? qsTr("auto.previous_due") : qsTr("auto.previous_credit")
                                    value: (ctl.previousDue > 0 ? "+ " : "\u2212 ") + Fmt.moneyAbs(ctl.previousDue)
                                }
                                SummaryRow { label: qsTr("auto.total_receivable"); value: Fmt.money(Math.max(0, ctl.totalReceivable)); bold: true }
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: ctl.summaryError.length > 0
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: ctl.summaryError
                                color: AppColors.destructive
                                font.pixelSize: AppTheme.captionSize
                                MouseArea { anchors.fill: parent; onClicked: ctl.retrySummary() }
                            }
                            FieldLabel { text: qsTr("auto.payment_method") }
                            ComboBox {
                                objectName: "paymentMethod"
                                width: parent.width
                                font.pixelSize: AppTheme.fieldSize
                                model: ctl.paymentMethods
                                textRole: "label"
                                valueRole: "key"
                                // The method that will be sent, always one of the choices (the
                                // controller adds a loaded invoice's method the list lacks).
                                currentIndex: ctl.paymentMethods.findIndex(m => m.key === ctl.paymentMethod)
                                displayText: currentIndex >= 0 ? qsTr(ctl.paymentMethods[currentIndex].label) : ctl.paymentMethod
                                delegate: ItemDelegate {
                                    required property var modelData
                                    width: parent ? parent.width : 0
                                    text: qsTr(modelData.label)
                                }
                                onActivated: (i) => ctl.paymentMethod = ctl.paymentMethods[i].key
                            }
                            FieldLabel { text: qsTr("auto.received_amount") }
                            TextField {
                                maximumLength: TextLimits.number
                                objectName: "receivedField"
                                font.pixelSize: AppTheme.fieldSize
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                inputMethodHints: Qt.ImhFormattedNumbersOnly
                                text: Fmt.localiseDigits(ctl.receivedText)
                                onTextEdited: ctl.receivedText = text
                                onActiveFocusChanged: if (activeFocus) selectAll()
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "receivedError"
                                visible: text.length > 0
                                width: parent.width
                                wrapMode: Text.Wrap
                                text: ctl.receivedError
                                color: AppColors.destructive
                                font.pixelSize: AppTheme.captionSize
                            }
                            Row {
                                anchors.right: parent.right
                                spacing: 12
                                Text {
                                    visible: ctl.showBillOnly
                                    text: qsTr("auto.bill_only")
                                    color: AppColors.primary
                                    font.pixelSize: AppTheme.smallSize
                                    MouseArea { anchors.fill: parent; onClicked: ctl.billOnly() }
                                }
                                Text {
                                    text: qsTr("auto.full")
                                    color: AppColors.primary
                                    font.pixelSize: AppTheme.smallSize
                                    MouseArea { anchors.fill: parent; onClicked: ctl.full() }
                                }
                            }
                            // Neither line on an empty form at 0: nothing is owed, nothing cleared.
                            SummaryRow {
                                objectName: "outstandingRow"
                                visible: ctl.owing
                                label: qsTr("auto.outstanding")
                                value: Fmt.money(ctl.outstanding)
                                tone: AppColors.destructive
                                bold: true
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "duesCleared"
                                visible: ctl.allDuesCleared
                                text: "\u2713 " + qsTr("auto.all_dues_cleared")
                                color: AppColors.success
                                font.pixelSize: AppTheme.bodySize
                            }
                            Text {
                                objectName: "excessNotice"
                                visible: ctl.showExcessNotice
                                width: parent.width
                                wrapMode: Text.Wrap
                                textFormat: Text.StyledText
                                font.pixelSize: AppTheme.smallSize
                                color: AppColors.mutedForeground
                                linkColor: AppColors.primary
                                text: {
                                    const amount = Fmt.money(ctl.excess)
                                    if (!ctl.hasCustomer)
                                        return amount + " " + qsTr("auto.excess_walkin_change_notice")
                                    if (ctl.effectiveExcess === "advance")
                                        return amount + " " + qsTr("auto.excess_beyond_due_notice") + " <a href=\"change\">" + qsTr("auto.handed_it_back") + "</a>"
                                    return amount + " " + qsTr("auto.excess_change_notice") + " <a href=\"advance\">" + qsTr("auto.keep_on_account") + "</a>"
                                }
                                onLinkActivated: (link) => ctl.chooseExcess(link)
                            }
                            FieldLabel { text: qsTr("auto.notes") }
                            TextField {
                                maximumLength: TextLimits.note
                                width: parent.width
                                font.pixelSize: AppTheme.fieldSize
                                placeholderText: qsTr("auto.optional_printed_on_invoice")
                                text: ctl.notes
                                onTextEdited: ctl.notes = text
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "excessConfirmation"
        property string customerName: ""
        property real amount: 0
        title: qsTr("auto.this_leaves_money_on_account")
        anchors.centerIn: parent
        modal: true
        width: 440
        ColumnLayout {
            width: parent.width
            spacing: 10
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: I18n.fill(qsTr("auto.paid_more_than_owed"), { name: confirm.customerName })
                font.pixelSize: AppTheme.bodySize
            }
            Rectangle {
                Layout.fillWidth: true
                height: 40
                radius: 8
                border.color: AppColors.border
                color: "transparent"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 10
                    Text { text: qsTr("auto.shop_will_owe_them"); Layout.fillWidth: true; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; text: Fmt.money(confirm.amount); font.bold: true; font.pixelSize: AppTheme.bodySize }
                }
            }
            Text {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: qsTr("auto.credit_advance_explanation")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.captionSize
            }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.go_back"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "confirmYes"; text: qsTr("auto.yes_complete_sale"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.confirmComplete()
    }

    SnackBarHost { id: snack }
}
