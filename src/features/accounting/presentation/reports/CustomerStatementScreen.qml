import QtQuick
import Brovan

// One customer's ledger on the server.
EntityLedgerReport {
    reportTitle: qsTr("ui_finance.customer_statement")
    entityLabel: qsTr("ui_finance.customer_label")
    which: "party"
    entitySource: "customers"
    exportFor: (id, a, b) => ReportExports.partyLedger(id, a, b)
}
