import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The purchase (6.1) or sales (6.2) VAT book of a range as the server computes it, kept
// per form and range for reading offline, and shared as a PDF made here.
ReportPage {
    id: page
    property bool purchase: false
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var f: ctl.figures
    readonly property var rows: f.rows || []
    reportTitle: purchase ? qsTr("auto.mushak_6_1_title") : qsTr("auto.mushak_6_2_title")
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "mushak"
        args: ({ purchase: page.purchase, from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to
            earliest: new Date(2024, 0, 1); latestFrom: Fmt.today(); latestTo: Fmt.today()
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    actions: [
        Button {
            objectName: "sharePdfButton"
            text: qsTr("auto.share_pdf")
            enabled: ctl.hasData && !ctl.loading && !ctl.sharing
            onClicked: ctl.sharePdf()
        },
        ExportMenuButton { spec: ReportExports.mushak(page.purchase, page.from, page.to) }
    ]

    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: qsTr("auto.mushak_internet_required")
    }
    Rectangle {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        implicitHeight: 80
        radius: 12
        color: AppColors.background
        border.color: AppColors.border
        RowLayout {
            anchors.fill: parent
            anchors.margins: 14
            Column {
                Layout.fillWidth: true
                Label { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.invoice_count"), { count: page.f.count || 0 }); color: AppColors.mutedForeground }
                Label { textFormat: Text.PlainText; objectName: "vatTotal"; text: I18n.fill(qsTr("auto.vat_amount"), { amount: Fmt.localiseDigits(page.f.vatWhole || "0") }); font.bold: true; font.pixelSize: AppTheme.headlineSmallSize }
            }
            Label { textFormat: Text.PlainText; objectName: "totalAmountText"; text: I18n.fill(qsTr("auto.total_amount"), { amount: Fmt.localiseDigits(page.f.totalWhole || "0") }) }
        }
    }
    ReportTable {
        objectName: "mushakTable"
        visible: !ctl.loading && ctl.hasData
        emptyText: qsTr("auto.no_invoice_found")
        rowCount: page.rows.length
        columns: [ { label: qsTr("auto.serial"), width: 70 }, { label: qsTr("auto.invoice"), flex: 2 },
                   { label: qsTr("auto.date"), flex: 2 }, { label: page.purchase ? qsTr("auto.supplier") : qsTr("auto.customer"), flex: 3 },
                   { label: qsTr("ui_finance.vat"), flex: 2, align: "right" }, { label: qsTr("auto.total"), flex: 2, align: "right" } ]
        cell: (r, c) => {
            const m = page.rows[r]
            return [Fmt.localiseDigits(m.serial), m.invoiceNumber, m.date ? Fmt.date(m.date) : "", m.party, Fmt.localiseDigits(m.vatWhole), Fmt.money(m.totalAmount)][c]
        }
        strong: (r, c) => c === 5
    }
}
