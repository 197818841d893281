import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// A dated list of rows the server computes (day book, registers, top customers): the
// range as two dates, the total and count, the truncation notice and the table. Its
// stored copy is kept per start and end date.
ReportPage {
    id: page
    property string report: ""          // "day-book" …
    property string cacheKeyBase: ""
    property string extra: ""           // "&limit=20"
    property string emptyKey: ""
    // [{label, field, kind: "text"|"code"|"date"|"money"|"status"}]; a text column may name
    // the field of the row's voucher type ("typeField"), whose words may head the text. A
    // "code" is a document's number, letters and all: shown as stored, as the sales and
    // bank lists show it, so a row never writes the same number in two kinds of digit.
    property var columnsSpec: []
    property var exportFor: null        // function (from, to) → export spec
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var f: ctl.figures

    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "list"
        args: ({ report: page.report, cacheKeyBase: page.cacheKeyBase, extra: page.extra,
                 from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to),
                 columns: page.columnsSpec.map(c => ({ field: c.field, kind: c.kind })) })
    }

    headerExtra: [
        RangeButtons {
            from: page.from
            to: page.to
            keepsOrder: false
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    actions: [
        ExportMenuButton { spec: typeof page.exportFor === "function" ? page.exportFor(page.from, page.to) : undefined }
    ]

    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: ctl.failed ? I18n.fill(qsTr("ui_finance.error"), { error: ctl.error }) : qsTr("auto.offline_report_needs_internet")
    }
    Rectangle {
        visible: !ctl.loading && ctl.hasData && !!page.f.truncated
        Layout.fillWidth: true
        implicitHeight: 36
        radius: 8
        color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
        Label {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            // The server writes its figures as texts: in the page's digits all the same.
            text: I18n.fill(qsTr("auto.showing_first_n_rows"), { n: Fmt.localiseDigits(String(page.f.rowLimit || "")) + StatusLabel.redraw })
            color: AppColors.warning
        }
    }
    FigureCard {
        visible: !ctl.loading && ctl.hasData
        compact: true
        label: I18n.fill(qsTr("auto.total_count"), { count: Fmt.localiseDigits(String(page.f.count || "0")) + StatusLabel.redraw })
        value: Fmt.moneyWhole(page.f.total || 0)
    }
    ReportTable {
        objectName: "listTable"
        visible: !ctl.loading && ctl.hasData
        emptyText: qsTr(page.emptyKey)
        rowCount: page.f.cells ? page.f.cells.length : 0
        columns: page.columnsSpec.map(c => ({ label: c.label, flex: 1, align: c.kind === "money" ? "right" : "left" }))
        cell: (r, c) => {
            const spec = page.columnsSpec[c]
            const t = page.f.cells[r][c]
            // In the page's language and digits, drawn again on a switch: dates and money
            // through the shared formatter, status and voucher-type codes as labels, a
            // description headed by its voucher type's words with those words translated
            // and its document number as stored, like the number's own column; other texts
            // as they came, in the page's digits.
            const redraw = StatusLabel.redraw
            if (spec.kind === "status")
                return StatusLabel.text(t) + redraw
            if (spec.kind === "date")
                return t.length > 0 ? Fmt.date(t) + redraw : ""
            if (spec.kind === "money")
                return Fmt.moneyWhole(Number(t)) + redraw
            if (spec.kind === "code")
                return t
            if (spec.typeField) {
                const typeColumn = page.columnsSpec.findIndex(x => x.field === spec.typeField)
                return StatusLabel.headedText(typeColumn >= 0 ? page.f.cells[r][typeColumn] : "", t) + redraw
            }
            return Fmt.localiseDigits(t) + redraw
        }
        strong: (r, c) => page.columnsSpec[c].kind === "money"
    }
}
