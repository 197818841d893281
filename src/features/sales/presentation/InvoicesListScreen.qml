import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every sales invoice of this device: four cards over the shown rows (base currency),
// the export and new-sale buttons, the filter bar, the row count and the sortable
// table with a menu per invoice. Filters, sort and sums are InvoiceListModel's; the
// delete flow is the controller's, and each of its steps is one dialog object here.
// The invoice view and the sales return are the module's views "InvoiceReceiptScreen"
// and "CreateReturnScreen".
Page {
    id: page
    objectName: "invoicesListScreen"
    background: Rectangle { color: AppColors.canvas }
    focus: true

    InvoiceListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    readonly property var model: ctl.model
    readonly property var flow: ctl.deleteFlow

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function newSale() { openScreen("CreateInvoiceScreen", "নতুন বিক্রয়", "New Sale", {}) }
    function view(inv) { openScreen("InvoiceReceiptScreen", inv.number, inv.number, { invoiceId: inv.localId }) }
    function edit(inv) { openScreen("CreateInvoiceScreen", inv.number, inv.number, { invoiceId: inv.remoteId }) }
    function salesReturn(inv) { openScreen("CreateReturnScreen", "বিক্রয় ফেরত", "Sales Return", { invoiceNumber: inv.number }) }
    function menuFor(row) {
        const inv = model.invoiceAt(row)
        // A row not read yet has no invoice to act on (its page is on its way).
        if (inv.localId === undefined)
            return []
        const items = [{ label: qsTr("auto.view"), action: () => page.view(inv) }]
        if (inv.canEdit)
            items.push({ label: qsTr("auto.edit"), action: () => page.edit(inv) })
        if (inv.canReturn)
            items.push({ label: qsTr("auto.sales_return"), action: () => page.salesReturn(inv) })
        if (inv.remoteId.length > 0 && ctl.canDelete)
            items.push({ label: qsTr("auto.delete"), destructive: true, action: () => ctl.deleteInvoice(inv) })
        return items
    }
    function toneColor(tone) {
        return tone === "success" ? AppColors.success : tone === "warning" ? AppColors.warning
             : tone === "destructive" ? AppColors.destructive : tone === "primary" ? AppColors.primary : AppColors.mutedForeground
    }

    Shortcut { sequence: "Ctrl+F"; onActivated: searchField.forceActiveFocus() }
    Shortcut { sequence: "Ctrl+N"; onActivated: if (ctl.canCreate) page.newSale() }
    Keys.onEscapePressed: { page.model.resetFilters(); searchField.text = ""; page.forceActiveFocus() }

    DatePickerDialog {
        id: dayPicker
        minimumDate: new Date(2020, 0, 1)
        maximumDate: new Date(2100, 0, 1)
        onPicked: (value) => page.model.dayFilter = value
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Column {
            Layout.fillWidth: true
            Text { text: qsTr("auto.sales_invoices"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            Text { text: qsTr("auto.all_sales_invoices_in_one_place"); font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
        }

        ErrorRetry {
            visible: page.model.loadError.length > 0 && !page.model.ready
            Layout.fillWidth: true
            title: qsTr("auto.failed_to_load_invoices")
            detail: page.model.loadError
            icon: "cloud_off"
            onRetry: page.model.retry()
        }
        SkeletonList {
            visible: !page.model.ready && page.model.loadError.length === 0
            Layout.fillWidth: true
            rowCount: 8
        }

        ColumnLayout {
            visible: page.model.ready
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 1400
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: implicitHeight
                spacing: 10
                StatTile { objectName: "invoiceCountTile"; Layout.fillWidth: true; Layout.preferredWidth: 1; label: qsTr("auto.invoices"); value: Fmt.count(page.model.count); tone: AppColors.primary }
                StatTile { Layout.fillWidth: true; Layout.preferredWidth: 1; label: qsTr("auto.total"); value: page.model.sumsShown ? Fmt.money(page.model.totalSum) : "—" }
                StatTile { Layout.fillWidth: true; Layout.preferredWidth: 1; label: qsTr("auto.received"); value: page.model.sumsShown ? Fmt.money(page.model.receivedSum) : "—"; tone: AppColors.success }
                StatTile {
                    objectName: "dueTile"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    // What the listed invoices still lack, not what customers owe: the
                    // customer list's due adds opening balances and takes off payments
                    // on account that no invoice carries.
                    label: qsTr("auto.due_on_listed_invoices")
                    value: page.model.sumsShown ? Fmt.money(page.model.dueSum) : "—"
                    tone: page.model.dueOwed ? AppColors.destructive : AppColors.foreground
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: implicitHeight
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "exportButton"
                    text: ctl.exporting ? qsTr("auto.exporting") : qsTr("export.export_csv")
                    enabled: !ctl.exporting && page.model.count > 0
                    onClicked: ctl.exportCsv()
                }
                Button {
                    visible: ctl.canCreate
                    highlighted: true
                    text: qsTr("auto.new_invoice")
                    onClicked: page.newSale()
                }
            }

            Flow {
                Layout.fillWidth: true
                Layout.minimumHeight: implicitHeight
                spacing: 8
                SearchField {
                    id: searchField
                    objectName: "invoiceSearch"
                    width: 260
                    hint: qsTr("auto.invoice_customer_phone")
                    onTextChanged: page.model.searchText = text
                    Keys.onEscapePressed: { page.model.resetFilters(); text = ""; page.forceActiveFocus() }
                }
                Button {
                    leftPadding: 34
                    MaterialIcon { name: "event"; size: 18; color: AppColors.mutedForeground; x: 10; anchors.verticalCenter: parent.verticalCenter }
                    text: page.model.hasDayFilter ? Fmt.date(page.model.dayFilter) : qsTr("auto.date")
                    onClicked: { dayPicker.selectedDate = page.model.hasDayFilter ? page.model.dayFilter : Fmt.today(); dayPicker.open() }
                }
                ComboBox {
                    objectName: "statusFilter"
                    width: 160
                    font.pixelSize: AppTheme.fieldSize
                    readonly property var choices: [{ code: "all", labelKey: "auto.all_statuses" }].concat(page.model.statusChoices())
                    model: choices.map(c => qsTr(c.labelKey))
                    currentIndex: Math.max(0, choices.findIndex(c => c.code === page.model.statusFilter))
                    onActivated: (i) => page.model.statusFilter = choices[i].code
                }
                Button {
                    flat: true
                    text: qsTr("auto.reset")
                    onClicked: { page.model.resetFilters(); searchField.text = "" }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "countLine"
                text: I18n.fill(qsTr("auto.rows_count_of_total", "", page.model.totalCount), { count: Fmt.count(page.model.count), total: Fmt.count(page.model.totalCount) })
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }

            LedgerTable {
                id: table
                objectName: "invoiceTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 400
                minimumWidth: 760
                rowCount: page.model.count
                sortable: true
                sortKey: page.model.sortKey
                sortAscending: page.model.ascending
                rowTapEnabled: true
                emptyText: page.model.totalCount === 0 ? qsTr("auto.no_invoices_yet") : qsTr("auto.no_invoices_match_filter")
                emptyIcon: page.model.totalCount === 0 ? "receipt_long" : "search_off"
                onSortRequested: (key) => page.model.setSort(key)
                onRowTapped: (row) => { const inv = page.model.invoiceAt(row); if (inv.localId !== undefined) page.view(inv) }
                rowMenu: (row) => page.menuFor(row)
                // Dates and amounts keep the width of their longest figure (a lakh of
                // taka to the paisa); names and numbers give way in a narrow window.
                columns: [
                    { label: qsTr("auto.invoice"), flex: 2, sortKey: "invoice" },
                    { label: qsTr("auto.date"), width: 112, sortKey: "date" },
                    { label: qsTr("auto.customer"), flex: 3, sortKey: "customer" },
                    { label: qsTr("auto.total"), width: 128, align: "right", sortKey: "total" },
                    { label: qsTr("auto.balance"), width: 128, align: "right", sortKey: "balance" },
                    { label: qsTr("auto.status"), flex: 2, align: "center", sortKey: "status" },
                    { label: qsTr("auto.actions"), width: 78, align: "center", key: "actions" }
                ]
                cellDelegate: Component {
                    Loader {
                        readonly property int row: parent ? parent.rowIndex : -1
                        readonly property int column: parent ? parent.columnIndex : -1
                        readonly property var inv: row >= 0 && row < page.model.count ? page.model.invoiceAt(row) : null
                        sourceComponent: !inv || inv.localId === undefined ? null : column === 6 ? actionCell : column === 5 ? statusCell : column === 3 ? totalCell : textCell
                    }
                }
            }
        }
    }

    Component {
        id: textCell
        Text {
            textFormat: Text.PlainText
            readonly property var inv: parent ? parent.inv : null
            readonly property int column: parent ? parent.column : -1
            width: parent ? parent.width : 0
            elide: Text.ElideRight
            horizontalAlignment: column === 4 ? Text.AlignRight : Text.AlignLeft
            font.pixelSize: AppTheme.bodySize
            font.family: column === 0 ? "monospace" : Qt.application.font.family
            // The muted texts in the shade that reads on a row.
            color: !inv ? AppColors.foreground : column === 0 ? table.mutedText
                 : column === 4 ? (inv.balanceKind === "credit" ? AppColors.success : inv.balanceKind === "settled" ? table.mutedText : AppColors.foreground)
                 : AppColors.foreground
            text: !inv ? "" : column === 0 ? inv.number : column === 1 ? inv.dateText : column === 2 ? inv.customer : column === 4 ? inv.balanceText : ""
        }
    }
    Component {
        id: totalCell
        Column {
            readonly property var inv: parent ? parent.inv : null
            width: parent ? parent.width : 0
            Text { textFormat: Text.PlainText; width: parent.width; horizontalAlignment: Text.AlignRight; text: parent.inv ? parent.inv.totalText : ""; font.bold: true; font.pixelSize: AppTheme.bodySize }
            Text {
                textFormat: Text.PlainText
                visible: !!parent.inv && parent.inv.approxBaseText.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: parent.inv ? parent.inv.approxBaseText : ""
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.captionSize
            }
        }
    }
    Component {
        id: statusCell
        Item {
            readonly property var inv: parent ? parent.inv : null
            readonly property color tone: inv ? page.toneColor(inv.statusTone) : AppColors.mutedForeground
            width: parent ? parent.width : 0
            height: 22
            Rectangle {
                anchors.centerIn: parent
                width: pill.implicitWidth + 16
                height: 22
                radius: 11
                color: Qt.rgba(parent.tone.r, parent.tone.g, parent.tone.b, 0.12)
                Text { textFormat: Text.PlainText; id: pill; anchors.centerIn: parent; text: parent.parent.inv ? parent.parent.inv.statusLabel : ""; color: AppTheme.readable(parent.parent.tone, Qt.tint(AppColors.card, parent.color)); font.bold: true; font.pixelSize: AppTheme.captionSize }
            }
        }
    }
    Component {
        id: actionCell
        ToolButton {
            id: dots
            readonly property int row: parent ? parent.row : -1
            ToolTip.visible: hovered
            ToolTip.text: qsTr("auto.actions")
            contentItem: MaterialIcon { name: "more_vert"; size: 18; color: AppColors.mutedForeground }
            onClicked: {
                menuRepeater.model = page.menuFor(dots.row)
                rowActions.popup()
            }
            Menu {
                id: rowActions
                font.pixelSize: AppTheme.fieldSize
                Repeater {
                    id: menuRepeater
                    MenuItem {
                        required property var modelData
                        text: modelData.label
                        Material.foreground: modelData.destructive ? AppColors.destructive : AppColors.foreground
                        onTriggered: modelData.action()
                    }
                }
            }
        }
    }

    // --- the delete flow: one dialog per step ---
    AppDialog {
        id: checkingDialog
        objectName: "checkingPaymentsDialog"
        dismissible: false
        visible: !!page.flow && (page.flow.stage === "checking" || page.flow.stage === "deleting")
        contentItem: RowLayout {
            spacing: 12
            BusyIndicator { Layout.margins: 16; running: checkingDialog.visible; implicitWidth: 28; implicitHeight: 28 }
            Text { Layout.rightMargin: 20; text: qsTr("auto.checking_payments"); font.pixelSize: AppTheme.bodySize }
        }
    }
    AppDialog {
        id: paymentsDialog
        objectName: "paymentsDialog"
        visible: !!page.flow && page.flow.stage === "payments"
        onFinished: (value) => { if (value === undefined && page.flow && page.flow.stage === "payments") page.flow.cancel() }
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 10
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.invoice_has_payments"); font.pixelSize: AppTheme.titleSize; font.bold: true }
            Text { Layout.leftMargin: 20; Layout.rightMargin: 20; Layout.fillWidth: true; wrapMode: Text.Wrap; text: qsTr("auto.remove_payments_first"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            LayoutRepeater {
                model: page.flow ? page.flow.payments : []
                RowLayout {
                    required property var modelData
                    Layout.leftMargin: 20
                    Layout.rightMargin: 12
                    Layout.fillWidth: true
                    MaterialIcon { name: "payments"; size: 18; color: AppColors.mutedForeground }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.number; font.family: "monospace"; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize }
                    Text { textFormat: Text.PlainText; text: modelData.amountText; font.bold: true; font.pixelSize: AppTheme.bodySize }
                    Button {
                        flat: true
                        enabled: !page.flow.busy
                        text: qsTr("auto.void_payment")
                        Material.foreground: AppColors.destructive
                        onClicked: { voidDialog.payment = modelData; voidDialog.open() }
                    }
                }
            }
            ProgressBar { visible: !!page.flow && page.flow.busy; indeterminate: true; Layout.fillWidth: true; Layout.preferredHeight: 2 }
            RowLayout {
                visible: !!page.flow && page.flow.refreshFailed
                Layout.leftMargin: 20
                Text { text: qsTr("auto.payment_voided_list_not_refreshed"); color: AppColors.warning; font.pixelSize: AppTheme.smallSize; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Button { flat: true; text: qsTr("auto.try_again"); onClicked: page.flow.refreshPayments() }
            }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { enabled: !!page.flow && !page.flow.busy; flat: true; text: qsTr("auto.ok"); onClicked: page.flow.cancel() }
            }
        }
    }
    AppDialog {
        id: voidDialog
        objectName: "voidPaymentDialog"
        property var payment: null
        preferredWidth: 400
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.void_payment"); font.pixelSize: AppTheme.titleSize; font.bold: true }
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                text: voidDialog.payment ? I18n.fill(qsTr("auto.void_payment_confirm"), { number: voidDialog.payment.number, amount: voidDialog.payment.amountText }) : ""
            }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: voidDialog.closeWith(false) }
                Button {
                    text: qsTr("auto.void_payment")
                    Material.background: AppColors.destructive
                    Material.foreground: "white"
                    onClicked: { voidDialog.closeWith(true); page.flow.voidPayment(voidDialog.payment.id) }
                }
            }
        }
    }
    AppDialog {
        id: confirmDeleteDialog
        objectName: "confirmDeleteDialog"
        visible: !!page.flow && page.flow.stage === "confirm"
        onFinished: (value) => { if (value === undefined && page.flow && page.flow.stage === "confirm") page.flow.confirm(false) }
        preferredWidth: 400
        contentItem: ColumnLayout {
            spacing: 12
            Text { Layout.margins: 20; Layout.bottomMargin: 0; text: qsTr("auto.delete_invoice"); font.pixelSize: AppTheme.titleSize; font.bold: true }
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                text: page.flow ? I18n.fill(qsTr("auto.delete_invoice_confirm"), { number: page.flow.number }) : ""
            }
            RowLayout {
                Layout.margins: 12
                Layout.alignment: Qt.AlignRight
                Button { flat: true; text: qsTr("auto.cancel"); onClicked: page.flow.confirm(false) }
                Button {
                    objectName: "deleteInvoiceButton"
                    text: qsTr("auto.delete")
                    Material.background: AppColors.destructive
                    Material.foreground: "white"
                    onClicked: page.flow.confirm(true)
                }
            }
        }
    }
    Connections {
        target: page.flow
        function onFinished() { ctl.closeDeleteFlow() }
    }

    SnackBarHost { id: snack }
}
