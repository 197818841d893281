import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A server table report described by a definition (title, path, columns, totals, fixed
// query, date parameters). Its stored copy is kept per request, so another range is
// never shown under this one.
ReportPage {
    id: page
    property var definition: ({})
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var f: ctl.figures
    readonly property var cols: definition.columns || []
    readonly property var totals: f.totals || []
    readonly property int n: f.cells ? f.cells.length : 0
    // Titles and labels are translation keys (a plain text is shown as it stands).
    reportTitle: qsTr(definition.title || "")
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "tabular"
        args: ({ definition: page.definition, from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    function query() {
        const q = {}
        q[page.definition.fromDateParam] = Fmt.isoDate(page.from)
        if ((page.definition.toDateParam || "").length > 0)
            q[page.definition.toDateParam] = Fmt.isoDate(page.to)
        const extra = page.definition.extraParams || {}
        for (const k in extra) q[k] = extra[k]
        return q
    }
    // The figures' texts were written in the language of the moment the report was read;
    // they differ from one language to the other in their digits only, so they are shown
    // in the page's digits, drawn again on a switch. The row's own texts stay as sent.
    function shown(text) { return Fmt.localiseDigits(Fmt.latinDigits(text)) + StatusLabel.redraw }
    function cellText(r, c) {
        const t = page.f.cells[r][c]
        return (page.cols[c] || {}).type === "text" ? t : page.shown(t)
    }
    function buildDoc() {
        const rows = []
        for (let i = 0; i < page.n; ++i) rows.push(page.cols.map((col, c) => page.cellText(i, c)))
        return { title: page.reportTitle, subtitle: Fmt.date(page.from) + " \u2014 " + Fmt.date(page.to),
                 columns: page.cols.map(c => qsTr(c.label)), rows: rows,
                 summary: page.totals.map(t => ({ label: qsTr(t.label), value: page.shown(t.text) })) }
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    actions: [
        ReportActions { builder: page.buildDoc },
        Button { flat: true; text: qsTr("auto.refresh"); enabled: !ctl.loading; onClicked: ctl.reload() },
        ExportMenuButton { spec: ReportExports.forAccountingPath(page.definition.apiPath || "", page.query()) }
    ]
    SkeletonList { visible: ctl.loading; Layout.fillWidth: true; Layout.fillHeight: true }
    EmptyState {
        visible: !ctl.loading && page.n === 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        icon: "insert_chart"
        message: !ctl.hasData ? qsTr("auto.data_fetch_failed_check_internet") : qsTr(page.definition.emptyText || "")
        actionLabel: qsTr("auto.try_again")
        hasAction: true
        onAction: ctl.reload()
    }
    ReportTable {
        objectName: "tabularTable"
        visible: !ctl.loading && page.n > 0
        rowCount: page.n
        columns: page.cols.map(c => ({ label: qsTr(c.label), flex: c.flex, align: c.type === "text" ? "left" : "right" }))
        cell: (r, c) => page.cellText(r, c)
        strong: (r, c) => page.cols[c].type === "text"
    }
    Row {
        id: totalsRow
        visible: !ctl.loading && page.n > 0 && page.totals.length > 0
        Layout.fillWidth: true
        Repeater {
            model: page.totals
            Column {
                required property var modelData
                width: totalsRow.width / Math.max(1, page.totals.length)
                Label { textFormat: Text.PlainText; text: qsTr(modelData.label); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                Label { textFormat: Text.PlainText; text: page.shown(modelData.text); font.bold: true; color: modelData.value < 0 ? AppColors.destructive : AppColors.foreground }
            }
        }
    }
}
