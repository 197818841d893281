import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Every account's balance as of today, debits then credits, each account by its code and
// name; from the server, its stored copy, or the local ledger when there is neither. The
// figures are to the paisa, as the printed and saved documents give them.
ReportPage {
    id: page
    reportTitle: qsTr("auto.trial_balance_rewamil")
    readonly property var f: ctl.figures
    readonly property int nd: f.debit ? f.debit.length : 0
    readonly property int nc: f.credit ? f.credit.length : 0
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "trial_balance" }

    actions: [
        ExportMenuButton { spec: ReportExports.trialBalance(Fmt.today()) },
        ReportActions { builder: function () { return ctl.document(page.reportTitle) } }
    ]

    ReportStateView {
        visible: ctl.loading || ctl.failed || (ctl.hasData && page.f.empty)
        busy: ctl.loading
        message: ctl.failed ? I18n.fill(qsTr("ui_finance.error"), { error: ctl.error }) : qsTr("auto.there_are_no_transactions")
        actionText: ctl.failed ? qsTr("auto.retry") : ""
        onAction: ctl.reload()
    }
    ReportTable {
        objectName: "trialBalanceTable"
        visible: !ctl.loading && ctl.hasData && !page.f.empty
        rowCount: page.nd + page.nc + 1
        columns: [
            { label: qsTr("auto.account_head"), flex: 4 },
            { label: qsTr("auto.debit_dr"), flex: 2, align: "right" },
            { label: qsTr("auto.credit_cr"), flex: 2, align: "right" }
        ]
        cell: (r, c) => {
            if (r === page.nd + page.nc)
                return c === 0 ? qsTr("auto.total_1") : Fmt.money(c === 1 ? page.f.totalDebit : page.f.totalCredit)
            const debit = r < page.nd
            const e = debit ? page.f.debit[r] : page.f.credit[r - page.nd]
            if (c === 0) return e.label || Fmt.localiseDigits(e.code)
            return (c === 1) === debit ? Fmt.money(e.amount) : ""
        }
        strong: (r, c) => r === page.nd + page.nc
    }
    Rectangle {
        objectName: "balancedNotice"
        visible: !ctl.loading && ctl.hasData && !page.f.empty && !!page.f.balanced
        Layout.fillWidth: true
        implicitHeight: 40
        radius: 8
        color: Qt.rgba(AppColors.success.r, AppColors.success.g, AppColors.success.b, 0.12)
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon { name: "check_circle"; size: 18; color: AppColors.success }
            Label { text: qsTr("ui_finance.trial_balance_balanced"); color: AppColors.success }
        }
    }
    Rectangle {
        objectName: "unbalancedNotice"
        visible: !ctl.loading && ctl.hasData && !page.f.empty && page.f.balanced === false
        Layout.fillWidth: true
        implicitHeight: 40
        radius: 8
        color: Qt.rgba(AppColors.warning.r, AppColors.warning.g, AppColors.warning.b, 0.12)
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaterialIcon { name: "warning"; size: 18; color: AppColors.warning }
            Label {
                textFormat: Text.PlainText
                text: I18n.fill(qsTr("ui_finance.trial_balance_unbalanced"), { diff: Fmt.moneyAbs(page.f.difference || 0) })
                color: AppColors.warning
            }
        }
    }
}
