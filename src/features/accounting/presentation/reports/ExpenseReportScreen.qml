import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The posted expenses of a period per category, from the local expenses.
ReportPage {
    id: page
    reportTitle: qsTr("auto.expense_report")
    showBanner: false
    property date from: new Date(Fmt.today().getFullYear(), Fmt.today().getMonth(), 1)
    property date to: Fmt.today()
    readonly property var f: ctl.figures
    readonly property var cats: f.categories || []
    readonly property real topValue: cats.length > 0 && cats[0].amount !== 0 ? Math.abs(cats[0].amount) : 1

    FinancialReportController {
        id: ctl
        objectName: "reportController"
        kind: "expense_report"
        args: ({ from: Fmt.isoDate(page.from), to: Fmt.isoDate(page.to) })
    }
    headerExtra: [
        RangeButtons {
            from: page.from; to: page.to; latestFrom: Fmt.today(); latestTo: Fmt.today()
            onRangePicked: (a, b) => { page.from = a; page.to = b }
        }
    ]
    ReportStateView { visible: ctl.loading; busy: true }
    Rectangle {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        implicitHeight: 76
        radius: 12
        color: AppColors.background
        border.color: AppColors.border
        RowLayout {
            anchors.fill: parent
            anchors.margins: 14
            Column {
                Layout.fillWidth: true
                Label { text: qsTr("auto.total_expenses"); color: AppColors.mutedForeground }
                Label { textFormat: Text.PlainText; objectName: "expenseTotal"; text: Fmt.moneyWhole(Math.abs(page.f.total || 0)) + StatusLabel.redraw; font.bold: true; font.pixelSize: AppTheme.headlineSize; color: AppColors.destructive }
            }
            Label { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.n_expenses"), { count: page.f.count || 0 }); color: AppColors.mutedForeground }
        }
    }
    LedgerTable {
        objectName: "expenseReportTable"
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        Layout.fillHeight: true
        minimumWidth: 700
        emptyText: qsTr("auto.no_expenses_this_period")
        rowCount: page.cats.length
        columns: [ { label: qsTr("auto.description"), flex: 4 }, { label: qsTr("auto.amount_money"), flex: 2, align: "right" }, { label: "%", width: 160 } ]
        cellDelegate: Component {
            Item {
                readonly property int r: parent ? parent.rowIndex : -1
                readonly property int c: parent ? parent.columnIndex : 0
                readonly property var row: r >= 0 && r < page.cats.length ? page.cats[r] : ({ name: "", amount: 0 })
                readonly property real share: (page.f.total || 0) > 0 ? row.amount / page.f.total * 100 : 0
                implicitHeight: 24
                implicitWidth: 40
                Label {
                    textFormat: Text.PlainText
                    visible: parent.c < 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    elide: Text.ElideRight
                    horizontalAlignment: parent.c === 1 ? Text.AlignRight : Text.AlignLeft
                    font.weight: parent.c === 0 ? Font.DemiBold : Font.Bold
                    // The figures in the page's digits, drawn again on a switch of language.
                    text: parent.c === 0 ? parent.row.name : Fmt.moneyWhole(Math.abs(parent.row.amount)) + StatusLabel.redraw
                }
                Row {
                    visible: parent.c === 2
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 90; height: 6; radius: 3; color: AppColors.secondary
                        Rectangle { width: 90 * Math.max(0, Math.min(1, parent.parent.parent.row.amount / page.topValue)); height: 6; radius: 3; color: AppColors.primary }
                    }
                    Label { textFormat: Text.PlainText; text: Fmt.localiseDigits(Fmt.fixed(parent.parent.share, 0)) + "%" + StatusLabel.redraw; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                }
            }
        }
    }
}
