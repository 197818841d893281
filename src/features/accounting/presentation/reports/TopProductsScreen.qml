import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The best-selling products of this month and the two before, from the local sales.
ReportPage {
    id: page
    reportTitle: qsTr("auto.top_products")
    showBanner: false
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth() - 2, 1)
    property date to: Fmt.today()
    readonly property var rows: ctl.figures.rows || []
    readonly property real topValue: rows.length > 0 && rows[0].total > 0 ? rows[0].total : 1

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "top_products"
        args: ({ from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to; latestFrom: Fmt.today(); latestTo: Fmt.today()
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    actions: [ ExportMenuButton { spec: ReportExports.productProfit(page.from, page.to) } ]

    ReportStateView { visible: ctl.loading; busy: true }
    LedgerTable {
        objectName: "topProductsTable"
        visible: !ctl.loading
        Layout.fillWidth: true
        Layout.fillHeight: true
        minimumWidth: 760
        emptyText: qsTr("auto.no_sales_this_period")
        rowCount: page.rows.length
        columns: [
            { label: qsTr("auto.rank"), width: 70 }, { label: qsTr("auto.product"), flex: 4 },
            { label: qsTr("auto.share_of_top"), width: 170 }, { label: qsTr("auto.qty"), flex: 2, align: "right" },
            { label: qsTr("auto.total_2"), flex: 2, align: "right" }
        ]
        cellDelegate: Component {
            Item {
                readonly property int r: parent ? parent.rowIndex : -1
                readonly property int c: parent ? parent.columnIndex : 0
                readonly property var row: r >= 0 && r < page.rows.length ? page.rows[r] : ({ name: "", total: 0, qtyText: "" })
                implicitHeight: 26
                implicitWidth: 40
                Rectangle {
                    visible: parent.c === 0
                    width: 26; height: 26; radius: 6
                    color: parent.r < 3 ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.15) : AppColors.secondary
                    Label { textFormat: Text.PlainText; anchors.centerIn: parent; text: Fmt.localiseDigits(String(parent.parent.r + 1)) + StatusLabel.redraw; color: parent.parent.r < 3 ? AppColors.primary : AppColors.mutedForeground }
                }
                Rectangle {
                    visible: parent.c === 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width; height: 6; radius: 3; color: AppColors.secondary
                    Rectangle { width: parent.width * Math.max(0, Math.min(1, parent.parent.row.total / page.topValue)); height: 6; radius: 3; color: AppColors.primary }
                }
                Label {
                    textFormat: Text.PlainText
                    visible: parent.c === 1 || parent.c >= 3
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    elide: Text.ElideRight
                    horizontalAlignment: parent.c >= 3 ? Text.AlignRight : Text.AlignLeft
                    font.weight: parent.c === 1 ? Font.DemiBold : parent.c === 4 ? Font.Bold : Font.Normal
                    // The figures in the page's digits, drawn again on a switch of language.
                    text: parent.c === 1 ? parent.row.name
                        : (parent.c === 3 ? Fmt.localiseDigits(parent.row.qtyText) : Fmt.moneyWhole(parent.row.total)) + StatusLabel.redraw
                }
            }
        }
    }
}
