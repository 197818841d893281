import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// What each party owes (or is owed) split into age buckets, as of now.
ReportPage {
    id: page
    property string side: "ar"
    property string partyLabel: ""
    readonly property var f: ctl.figures
    readonly property var buckets: [
        { key: "current", label: qsTr("auto.current"), tone: AppColors.success },
        { key: "days1to30", label: qsTr("auto.days_1_30"), tone: AppColors.success },
        { key: "days31to60", label: qsTr("auto.days_31_60"), tone: AppColors.warning },
        { key: "days61to90", label: qsTr("auto.days_61_90"), tone: AppColors.warning },
        { key: "over90", label: qsTr("auto.days_90_plus"), tone: AppColors.destructive }
    ]
    readonly property var totals: f.totals || ({})
    readonly property var rows: f.rows || []
    source: ctl.hasData ? ctl.source : "live"
    cachedAt: ctl.cachedAt

    FinancialReportController { id: ctl; objectName: "reportController"; kind: "aging"; args: ({ side: page.side }) }
    actions: [ ExportMenuButton { spec: page.side === "ar" ? ReportExports.arAging(Fmt.today()) : ReportExports.apAging(Fmt.today()) } ]

    ReportStateView {
        visible: ctl.loading || !ctl.hasData
        busy: ctl.loading
        message: qsTr("auto.offline_dues_needs_internet")
    }
    Rectangle {
        visible: !ctl.loading && ctl.hasData
        Layout.fillWidth: true
        implicitHeight: summary.implicitHeight + 28
        radius: 12
        color: AppColors.background
        border.color: AppColors.border
        ColumnLayout {
            id: summary
            anchors.fill: parent
            anchors.margins: 14
            RowLayout {
                Label { text: qsTr("auto.grand_total_due"); color: AppColors.mutedForeground; Layout.fillWidth: true }
                Label { textFormat: Text.PlainText; objectName: "grandTotal"; text: Fmt.moneyWhole(page.totals.total || 0); font.bold: true; font.pixelSize: AppTheme.headlineSmallSize }
            }
            Flow {
                Layout.fillWidth: true
                spacing: 24
                Repeater {
                    model: page.buckets
                    Column {
                        required property var modelData
                        Label { textFormat: Text.PlainText; text: modelData.label; font.pixelSize: AppTheme.smallSize; color: AppColors.mutedForeground }
                        Label { textFormat: Text.PlainText; text: Fmt.moneyWhole(page.totals[modelData.key] || 0); font.bold: true; color: modelData.tone }
                    }
                }
            }
        }
    }
    ReportTable {
        objectName: "agingTable"
        visible: !ctl.loading && ctl.hasData
        emptyText: qsTr("auto.no_dues")
        rowCount: page.rows.length
        columns: [{ label: page.partyLabel, flex: 3 }].concat(page.buckets.map(b => ({ label: b.label, flex: 2, align: "right" })))
            .concat([{ label: qsTr("auto.total_2"), flex: 2, align: "right" }])
        cell: (r, c) => {
            const row = page.rows[r]
            if (c === 0) return row.name.length > 0 ? row.name : page.partyLabel
            if (c === 6) return Fmt.moneyWhole(row.total)
            return Fmt.moneyWhole(row[page.buckets[c - 1].key])
        }
        tone: (r, c) => c === 0 ? undefined : c === 6 ? (page.rows[r].over90 > 0 ? AppColors.destructive : undefined) : page.buckets[c - 1].tone
        strong: (r, c) => c === 0 || c === 6
    }
}
