import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The net cash of operating, investing and financing activity over a range.
ReportPage {
    id: page
    reportTitle: qsTr("auto.cash_flow")
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var f: ctl.figures
    // The sign, then the magnitude in whole taka as the figures round it.
    function signed(key) {
        const v = page.f[key] || 0
        return I18n.fill(qsTr("auto.signed_amount_bdt"), { sign: v >= 0 ? "" : "\u2212", amount: Fmt.localiseDigits(page.f[key + "Whole"] || "0") })
    }
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "cash_flow"
        args: ({ from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to
            earliest: new Date(2024, 0, 1); latestFrom: Fmt.today(); latestTo: Fmt.today()
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: qsTr("auto.internet_required")
        actionText: qsTr("auto.retry")
        onAction: ctl.reload()
    }
    ColumnLayout {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        spacing: 10
        FigureCard { compact: true; label: qsTr("auto.cash_flow_operating"); value: page.signed("operating") }
        FigureCard { compact: true; label: qsTr("auto.cash_flow_investing"); value: page.signed("investing") }
        FigureCard { compact: true; label: qsTr("auto.cash_flow_financing"); value: page.signed("financing") }
        Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
        FigureCard {
            objectName: "netChange"
            compact: true; label: qsTr("auto.net_change"); value: page.signed("net")
            tone: (page.f.net || 0) >= 0 ? AppColors.success : AppColors.destructive
        }
    }
    Item { Layout.fillHeight: true; visible: !ctl.loading && ctl.hasData }
}
