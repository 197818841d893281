import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The journal entries of a range, from the local ledger.
ReportPage {
    id: page
    reportTitle: qsTr("finance.journal_report")
    showBanner: false
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var rows: ctl.figures.rows || []

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "journal"
        args: ({ from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to
            keepsOrder: false
            latestFrom: Fmt.today(); latestTo: new Date(Date.now() + 365 * 86400000)
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    ReportStateView { visible: ctl.loading; busy: true }
    ReportTable {
        objectName: "journalTable"
        visible: !ctl.loading
        emptyText: qsTr("auto.there_are_no_entries_at_this_t")
        rowCount: page.rows.length
        columns: [ { label: qsTr("auto.voucher"), flex: 2 }, { label: qsTr("auto.date"), flex: 2 },
                   { label: qsTr("auto.description"), flex: 5 }, { label: qsTr("auto.status"), flex: 2 } ]
        cell: (r, c) => {
            const e = page.rows[r]
            // Drawn again on a switch: the date in the shared form, the state in the page's
            // words; the entry's number as stored, as its description and every list write it.
            return [e.entryNo, Fmt.date(e.date), e.description, StatusLabel.text(e.status)][c] + StatusLabel.redraw
        }
        tone: (r, c) => c !== 3 ? undefined : page.rows[r].tone === "muted" ? AppColors.mutedForeground
                        : page.rows[r].tone === "warning" ? AppColors.warning : AppColors.success
        strong: (r, c) => c === 0 || c === 3
    }
}
