import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// This month's revenue, cost of goods sold, expenses and the profit, under the month it
// covers; from the server, its stored copy for this month, or the local ledger's posted
// entries of this month. Figures to the paisa, as the documents give them.
ReportPage {
    id: page
    reportTitle: qsTr("finance.profit_loss")
    readonly property var f: ctl.figures
    readonly property date first: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    readonly property date last: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth() + 1, 0)
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "profit_loss" }

    headerExtra: [
        Label {
            textFormat: Text.PlainText
            objectName: "periodLabel"
            visible: ctl.hasData && !!page.f.period
            text: page.f.period || ""
            color: AppColors.mutedForeground
        }
    ]

    actions: [
        ExportMenuButton { spec: ReportExports.profitLoss(page.first, page.last) },
        ReportActions { builder: function () { return ctl.document(page.reportTitle) } }
    ]

    ReportStateView {
        visible: ctl.loading || ctl.failed
        busy: ctl.loading
        message: ctl.failed ? I18n.fill(qsTr("ui_finance.error"), { error: ctl.error }) : ""
        actionText: ctl.failed ? qsTr("auto.retry") : ""
        onAction: ctl.reload()
    }
    Flickable {
        id: plFlick
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        Layout.fillHeight: true
        contentHeight: plFlickBody.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}
        ColumnLayout {
            id: plFlickBody
            width: plFlick.width
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                StatementSection {
                    objectName: "revenueSection"
                    title: qsTr("auto.revenue"); rows: page.f.revenue || []; total: page.f.revenueTotal || 0
                    tone: AppColors.success; emptyName: qsTr("auto.sales_revenue")
                }
                StatementSection {
                    objectName: "cogsSection"
                    visible: (page.f.cogs || []).length > 0
                    title: qsTr("auto.cogs"); rows: page.f.cogs || []; total: page.f.cogsTotal || 0; tone: AppColors.warning
                }
            }
            TotalBar { label: qsTr("auto.gross_profit"); amount: page.f.grossProfit || 0 }
            StatementSection {
                objectName: "expenseSection"
                title: qsTr("auto.operating_expenses"); rows: page.f.expenses || []; total: page.f.expensesTotal || 0
                tone: AppColors.destructive; emptyName: qsTr("auto.total_expenses")
            }
            TotalBar {
                objectName: "netBar"
                emphasised: true
                label: (page.f.netProfit || 0) >= 0 ? qsTr("auto.net_profit") : qsTr("auto.net_loss")
                amount: page.f.netProfit || 0
            }
        }
    }
}
