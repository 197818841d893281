import QtQuick
import Brovan

// The purchase documents of a period.
ServerListReport {
    reportTitle: qsTr("finance.purchase_register")
    report: "purchase-register"
    cacheKeyBase: "report_cache_purchase_register"
    emptyKey: "auto.no_purchases_this_period"
    exportFor: (a, b) => ReportExports.purchaseRegister(a, b)
    columnsSpec: [
        { label: qsTr("auto.invoice_no"), field: "invoiceNumber", kind: "code" },
        { label: qsTr("auto.date"), field: "date", kind: "date" },
        { label: qsTr("auto.supplier"), field: "party", kind: "text" },
        { label: qsTr("auto.status"), field: "status", kind: "status" },
        { label: qsTr("auto.amount_money"), field: "amount", kind: "money" }
    ]
}
