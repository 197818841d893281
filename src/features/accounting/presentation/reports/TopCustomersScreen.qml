import QtQuick
import Brovan

// The twenty best customers of a period, by revenue.
ServerListReport {
    reportTitle: qsTr("finance.top_customers")
    report: "top-customers"
    extra: "&limit=20"
    cacheKeyBase: "report_cache_top_customers"
    emptyKey: "auto.no_sales_this_period"
    exportFor: (a, b) => ReportExports.topCustomers(a, b)
    columnsSpec: [
        { label: qsTr("auto.customer"), field: "customer", kind: "text" },
        { label: qsTr("auto.invoices"), field: "invoiceCount", kind: "text" },
        { label: qsTr("auto.total_2"), field: "revenue", kind: "money" }
    ]
}
