import QtQuick
import Brovan

// One account's ledger on the server.
EntityLedgerReport {
    reportTitle: qsTr("finance.general_ledger")
    entityLabel: qsTr("ui_finance.account")
    which: "general"
    entitySource: "accounts"
    exportFor: (id, a, b) => ReportExports.generalLedger(id, a, b)
}
