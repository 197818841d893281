import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The instalments overdue as of a chosen day, as the server reports them: searched by
// member or loan number, with the total still due, and the server's PDF of that day.
Page {
    id: page
    objectName: "samityOverdueReport"
    background: Rectangle { color: AppColors.canvas }
    property alias controller: ctl

    SamityOverdueController { id: ctl; active: true }

    DatePickerDialog {
        id: picker
        minimumDate: new Date(2000, 0, 1)
        maximumDate: ctl.maximumDate
        onPicked: (value) => ctl.pickDate(value)
    }

    header: SamityReportHeader {
        page: page
        title: qsTr("ui_samity.hub.overdue")
        dateText: ctl.asOfText
        loading: ctl.loading
        onPickDate: { picker.selectedDate = ctl.asOf; picker.open() }
        onReload: ctl.reload()
        ToolButton {
            objectName: "overduePdfButton"
            enabled: !ctl.sharing
            ToolTip.visible: hovered
            ToolTip.text: qsTr("ui_samity.overdue.pdf")
            contentItem: Item {
                implicitWidth: 22; implicitHeight: 22
                MaterialIcon { anchors.centerIn: parent; visible: !ctl.sharing; name: "picture_as_pdf"; size: 22; color: AppColors.foreground }
                BusyIndicator { anchors.fill: parent; visible: ctl.sharing; running: visible }
            }
            onClicked: ctl.sharePdf()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12
        SearchField {
            id: search
            objectName: "overdueSearch"
            Layout.preferredWidth: 360
            hint: qsTr("ui_samity.overdue.search_hint")
            onTextChanged: ctl.searchText = text
        }
        ReportFreshnessBanner {
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            source: ctl.source
            cachedAt: ctl.source === "cached" ? ctl.cachedAt : null
        }
        GradientSummaryCard {
            Layout.fillWidth: true
            Layout.maximumWidth: 1400
            visible: ctl.hasReport
            implicitHeight: sum.implicitHeight + 32
            Column {
                id: sum
                width: parent.width
                spacing: 4
                Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_samity.overdue.due_as_of"), { date: ctl.asOfText }); color: "white"; opacity: 0.85; font.pixelSize: AppTheme.bodySize }
                Text { textFormat: Text.PlainText; objectName: "overdueTotal"; text: ctl.totalText; color: "white"; font.pixelSize: AppTheme.headlineSize; font.bold: true }
                Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("auto.installments_count"), { count: Fmt.count(ctl.count) }); color: "white"; opacity: 0.8; font.pixelSize: AppTheme.smallSize }
            }
        }
        SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
        EmptyState {
            objectName: "overdueEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: ctl.emptyKind.length > 0
            icon: ctl.emptyKind === "nomatch" ? "search_off" : ctl.emptyKind === "failed" ? "cloud_off" : "check_circle_outline"
            message: ctl.emptyKind === "nomatch" ? I18n.fill(qsTr("auto.no_match_for_query"), { query: ctl.searchText })
                   : ctl.emptyKind === "failed" ? qsTr("ui_samity.overdue.load_failed") : qsTr("ui_samity.overdue.none")
            actionLabel: ctl.emptyKind === "nomatch" ? qsTr("ui_samity.common.clear_search") : qsTr("auto.try_again")
            hasAction: ctl.emptyKind === "nomatch" || ctl.emptyKind === "failed"
            onAction: { if (ctl.emptyKind === "nomatch") search.clear(); else ctl.reload() }
        }
        LedgerTable {
            id: table
            objectName: "overdueTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.maximumWidth: 1400
            visible: !ctl.loading && ctl.count > 0
            emptyText: qsTr("ui_samity.overdue.none")
            emptyIcon: "check_circle_outline"
            columns: [
                { label: qsTr("ui_samity.common.member"), flex: 3, align: "left" },
                { label: qsTr("auto.loan_no"), flex: 2, align: "left" },
                { label: qsTr("auto.installment"), flex: 2, align: "right" },
                { label: qsTr("auto.due_date"), flex: 2, align: "left" },
                { label: qsTr("auto.days_late"), flex: 2, align: "right" },
                { label: qsTr("ui_samity.common.due"), flex: 2, align: "right" },
                { label: qsTr("finance.paid"), flex: 2, align: "right" }
            ]
            rowCount: ctl.count
            rowData: (r) => ctl.rows[r]
            cellDelegate: Component {
                Item {
                    readonly property int r: parent ? parent.rowIndex : -1
                    readonly property int c: parent ? parent.columnIndex : 0
                    readonly property var row: r >= 0 && r < ctl.rows.length ? ctl.rows[r] : null
                    readonly property color late: row && row.tone === "destructive" ? AppColors.destructive : AppColors.warning
                    implicitHeight: label.implicitHeight
                    implicitWidth: 40
                    Text {
                        textFormat: Text.PlainText
                        id: label
                        width: parent.width
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        font.pixelSize: AppTheme.bodySize
                        horizontalAlignment: table.alignmentOf(table.columns[parent.c])
                        text: !parent.row ? "" : [parent.row.member, parent.row.loanNo, parent.row.installment, parent.row.dueDate,
                                                  parent.row.daysLate, parent.row.due, parent.row.paid][parent.c]
                        font.weight: parent.c === 0 || parent.c === 4 ? Font.DemiBold : parent.c === 5 ? Font.Bold : Font.Normal
                        color: parent.c === 4 || parent.c === 5 ? parent.late : AppColors.foreground
                    }
                }
            }
        }
    }
}
