import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The index of the financial reports: four groups of tiles, each opening one report.
// Every tile is always shown.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    // Headings and tiles in display order; a spacer is dropped by the layout.
    readonly property var entries: [
        { heading: "finance.transactions" },
        { title: "finance.day_book", desc: "finance.day_book_desc", screen: "DayBookScreen", icon: "today" },
        { title: "auto.cash_book", desc: "auto.cash_book_desc", screen: "CashBookScreen", icon: "account_balance_wallet" },
        { title: "auto.expense_report", desc: "auto.expense_report_desc", screen: "ExpenseReportScreen", icon: "receipt_long" },
        { title: "finance.general_ledger", desc: "finance.general_ledger_desc", screen: "GeneralLedgerScreen", icon: "library_books" },
        { title: "finance.journal_report", desc: "finance.journal_report_desc", screen: "JournalReportScreen", icon: "menu_book" },
        { spacer: true },
        { heading: "finance.financial_statements" },
        { title: "finance.profit_loss", desc: "finance.profit_loss_desc", screen: "ProfitLossScreen", icon: "trending_up" },
        { title: "finance.balance_sheet", desc: "finance.balance_sheet_desc", screen: "BalanceSheetScreen", icon: "balance" },
        { title: "finance.trial_balance", desc: "finance.trial_balance_desc", screen: "TrialBalanceScreen", icon: "functions" },
        { spacer: true },
        { heading: "finance.receivables_payables" },
        { title: "finance.receivables_aging", desc: "finance.receivables_aging_desc", screen: "ReceivablesAgingScreen", icon: "hourglass_bottom" },
        { title: "auto.payables_aging", desc: "auto.payables_aging_desc", screen: "PayablesAgingScreen", icon: "hourglass_top" },
        { title: "auto.customer_statement", desc: "auto.customer_statement_desc", screen: "CustomerStatementScreen", icon: "contact_page" },
        { title: "finance.top_customers", desc: "finance.top_customers_desc", screen: "TopCustomersScreen", icon: "military_tech" },
        { spacer: true },
        { heading: "finance.register" },
        { title: "finance.sales_register", desc: "finance.sales_register_desc", screen: "SalesRegisterScreen", icon: "book" },
        { title: "auto.top_products", desc: "auto.top_products_desc", screen: "TopProductsScreen", icon: "star" },
        { title: "finance.purchase_register", desc: "finance.purchase_register_desc", screen: "PurchaseRegisterScreen", icon: "book" },
        { title: "finance.vat_return", desc: "finance.vat_return_desc", screen: "VatReturnScreen", icon: "request_page" }
    ]
    // Spacers dropped; each heading closes the run of tiles before it.
    readonly property var groups: {
        const out = []
        for (const e of entries) {
            if (e.spacer) continue
            if (e.heading) out.push({ heading: e.heading, tiles: [] })
            else if (out.length > 0) out[out.length - 1].tiles.push(e)
            else out.push({ heading: "", tiles: [e] })
        }
        return out
    }
    function open(tile) {
        const spec = AppMenu.resolveType(tile.screen, qsTr(tile.title), qsTr(tile.title), {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: column
            width: Math.min(scroller.width - 48, 1180)
            x: (scroller.width - width) / 2
            y: 24
            spacing: 14
            Label { text: qsTr("auto.financial_reports"); font.pixelSize: AppTheme.headlineSize; font.bold: true; color: AppColors.foreground }
            LayoutRepeater {
                model: page.groups
                ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 10
                    Label {
                        textFormat: Text.PlainText
                        visible: modelData.heading.length > 0
                        text: qsTr(modelData.heading)
                        font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.mutedForeground
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 14
                        Repeater {
                            model: modelData.tiles
                            Rectangle {
                                id: tile
                                required property var modelData
                                objectName: "tile_" + modelData.screen
                                width: 268; height: 132
                                radius: 12
                                color: AppColors.background
                                border.width: 1
                                border.color: hover.hovered ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.5) : AppColors.border
                                Column {
                                    anchors.fill: parent
                                    anchors.margins: 14
                                    spacing: 6
                                    Rectangle {
                                        width: 36; height: 36; radius: 8
                                        color: Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.12)
                                        MaterialIcon { anchors.centerIn: parent; name: tile.modelData.icon; size: 20; color: AppColors.primary }
                                    }
                                    Label { textFormat: Text.PlainText; text: qsTr(tile.modelData.title); font.bold: true; elide: Text.ElideRight; width: parent.width; color: AppColors.foreground }
                                    Label {
                                        textFormat: Text.PlainText
                                        text: qsTr(tile.modelData.desc); color: AppColors.mutedForeground; font.pixelSize: AppTheme.smallSize
                                        width: parent.width; wrapMode: Text.WordWrap; maximumLineCount: 2; elide: Text.ElideRight
                                    }
                                }
                                Hoverable {
                                    id: hover
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                }
                                TapHandler { onTapped: page.open(tile.modelData) }
                            }
                        }
                    }
                }
            }
        }
    }
}
