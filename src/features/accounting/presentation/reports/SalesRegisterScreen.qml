import QtQuick
import Brovan

// The sales documents of a period.
ServerListReport {
    reportTitle: qsTr("finance.sales_register")
    report: "sales-register"
    cacheKeyBase: "report_cache_sales_register"
    emptyKey: "auto.no_sales_this_period"
    exportFor: (a, b) => ReportExports.salesRegister(a, b)
    columnsSpec: [
        { label: qsTr("auto.invoice_no"), field: "invoiceNumber", kind: "code" },
        { label: qsTr("auto.date"), field: "date", kind: "date" },
        { label: qsTr("auto.customer"), field: "party", kind: "text" },
        { label: qsTr("auto.status"), field: "status", kind: "status" },
        { label: qsTr("auto.amount_money"), field: "amount", kind: "money" }
    ]
}
