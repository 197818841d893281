import QtQuick
import Brovan

// The vouchers of a period with their type, party and amount.
ServerListReport {
    reportTitle: qsTr("finance.day_book")
    report: "day-book"
    cacheKeyBase: "report_cache_day_book"
    emptyKey: "auto.no_transactions_this_period"
    exportFor: (a, b) => ReportExports.dayBook(a, b)
    columnsSpec: [
        { label: qsTr("auto.voucher"), field: "voucherNo", kind: "code" },
        { label: qsTr("auto.date"), field: "date", kind: "date" },
        { label: qsTr("auto.type"), field: "type", kind: "status" },
        { label: qsTr("auto.party"), field: "party", kind: "text" },
        { label: qsTr("auto.description"), field: "description", kind: "text", typeField: "type" },
        { label: qsTr("auto.amount_money"), field: "amount", kind: "money" }
    ]
}
