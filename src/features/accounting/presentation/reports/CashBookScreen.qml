import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One cash or bank account's movements over a range, between its opening and closing
// balances; the local ledger's when neither the server nor a stored copy answers.
ReportPage {
    id: page
    reportTitle: qsTr("auto.cash_book")
    property string selectedCode: ""
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var accounts: ctl.entities
    readonly property string code: selectedCode.length > 0 ? selectedCode : (accounts.length > 0 ? accounts[0].code : "")
    readonly property var f: ctl.figures
    readonly property int n: f.lines ? f.lines.length : 0
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: page.code.length > 0 ? "cash_book" : ""
        args: ({ code: page.code, from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
        Component.onCompleted: loadEntities("cash_bank")
    }

    headerExtra: [
        ElidedComboBox {
            objectName: "accountPicker"
            width: 260
            model: page.accounts.map(a => a.label)
            currentIndex: Math.max(0, page.accounts.findIndex(a => a.code === page.code))
            onActivated: index => page.selectedCode = page.accounts[index].code
        },
        RangeButtons {
            from: page.from; to: page.to
            latestFrom: Fmt.today(); latestTo: Fmt.today()
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    actions: [ ExportMenuButton { spec: page.code.length > 0 ? ReportExports.cashBook(page.code, page.from, page.to) : undefined } ]

    ReportStateView {
        visible: page.accounts.length === 0 || ctl.loading || ctl.failed
        busy: ctl.loading
        message: page.accounts.length === 0 ? qsTr("auto.no_cash_bank_account") : ctl.failed ? I18n.fill(qsTr("ui_finance.error"), { error: ctl.error }) : ""
    }
    RowLayout {
        visible: ctl.hasData && !ctl.loading
        Layout.fillWidth: true
        spacing: 12
        FigureCard { label: qsTr("auto.opening_balance"); value: Fmt.moneyWhole(page.f.opening || 0) }
        FigureCard { label: qsTr("auto.closing_balance"); value: Fmt.moneyWhole(page.f.closing || 0); tone: AppColors.primary }
        FigureCard { label: qsTr("auto.total_in"); value: Fmt.moneyWhole(page.f.totalIn || 0); tone: AppColors.success }
        FigureCard { label: qsTr("auto.total_out"); value: Fmt.moneyWhole(page.f.totalOut || 0); tone: AppColors.destructive }
    }
    ReportTable {
        objectName: "cashBookTable"
        visible: ctl.hasData && !ctl.loading
        rowCount: page.n + 2
        columns: [
            { label: qsTr("auto.date"), flex: 2 }, { label: qsTr("auto.voucher"), flex: 2 },
            { label: qsTr("auto.description"), flex: 5 }, { label: qsTr("auto.balance"), flex: 2, align: "right" }
        ]
        cell: (r, c) => {
            // Every cell is drawn again on a switch of language.
            const redraw = StatusLabel.redraw
            if (r === 0)
                return [Fmt.date(page.from), "", I18n.fill(qsTr("auto.opening_balance_on_date"), { date: Fmt.date(page.from) }), Fmt.moneyWhole(page.f.opening)][c] + redraw
            if (r === page.n + 1)
                return [Fmt.date(page.to), "", I18n.fill(qsTr("auto.closing_balance_on_date"), { date: Fmt.date(page.to) }), Fmt.moneyWhole(page.f.closing)][c] + redraw
            const l = page.f.lines[r - 1]
            if (c === 0) return Fmt.date(l.date) + redraw
            // The voucher number as stored, as every list shows a document's number, and the
            // description headed by its voucher type's words in the page's language with
            // that same number, as the day book shows them.
            if (c === 1) return l.voucherNo
            if (c === 2) return StatusLabel.headedText(l.type || "", l.description) + redraw
            return (l.debit > 0 ? "+" + Fmt.moneyWhole(l.debit) : "-" + Fmt.moneyWhole(l.credit)) + redraw
        }
        tone: (r, c) => c === 3 && r > 0 && r <= page.n ? (page.f.lines[r - 1].debit > 0 ? AppColors.success : AppColors.destructive) : undefined
        strong: (r, c) => (r === 0 || r === page.n + 1) && c >= 2
    }
    Label {
        visible: ctl.hasData && !ctl.loading && page.n === 0
        text: qsTr("auto.no_transactions_this_period")
        color: AppColors.mutedForeground
        Layout.alignment: Qt.AlignHCenter
    }
}
