import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The sales of this computer's invoices for today, this month or all time: count,
// totals, status counts and the invoices, following every change at once. The server's
// sales register for the same period downloads from the export menu.
Page {
    id: page
    objectName: "salesReportScreen"
    background: Rectangle { color: AppColors.canvas }

    SalesReportController { id: ctl }

    function toneColor(tone) {
        return tone === "success" ? AppColors.success : tone === "accent" ? AppColors.primary : AppColors.warning
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: DesktopScrollBar {}

        ContentWidth {
            width: scroller.width
            maxWidth: 1200
            ColumnLayout {
                id: content
                x: 24
                width: parent.width - 48
                anchors.top: parent.top
                anchors.topMargin: 24
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.sales_report")
                        font.pixelSize: AppTheme.headlineSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    ExportMenuButton { spec: ctl.exportSpec }
                    ReportActions { builder: () => ctl.document() }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    Layout.alignment: Qt.AlignHCenter
                    visible: !ctl.loading && ctl.loadError.length > 0
                    text: "Error: " + ctl.loadError
                    color: AppColors.destructive
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0
                    spacing: 14

                    Row {
                        spacing: 8
                        Repeater {
                            model: [
                                { key: "today", label: qsTr("finance.today") },
                                { key: "month", label: qsTr("finance.this_month") },
                                { key: "all", label: qsTr("finance.all") }
                            ]
                            Button {
                                required property var modelData
                                objectName: "period-" + modelData.key
                                text: modelData.label
                                highlighted: ctl.period === modelData.key
                                Material.background: ctl.period === modelData.key ? AppColors.primary : AppColors.card
                                Material.foreground: ctl.period === modelData.key ? "white" : AppColors.foreground
                                onClicked: ctl.period = modelData.key
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        LayoutRepeater {
                            model: [
                                { label: qsTr("finance.total_invoice_count"), value: Fmt.count(ctl.invoiceCount), tone: AppColors.primary },
                                { label: qsTr("auto.total_sales"), value: ctl.totalSalesText, tone: AppColors.inkNavy },
                                { label: qsTr("finance.paid"), value: ctl.paidText, tone: AppColors.success },
                                { label: qsTr("finance.due"), value: ctl.dueText, tone: AppColors.destructive }
                            ]
                            Rectangle {
                                required property var modelData
                                Layout.fillWidth: true
                                implicitHeight: 80
                                radius: AppTheme.cardRadius
                                color: modelData.tone
                                Column {
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    anchors.leftMargin: 16
                                    spacing: 4
                                    Text { textFormat: Text.PlainText; text: modelData.value; color: "white"; font.bold: true; font.pixelSize: AppTheme.titleLargeSize }
                                    Text { textFormat: Text.PlainText; text: modelData.label; color: "white"; opacity: 0.9; font.pixelSize: AppTheme.smallSize }
                                }
                            }
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: 52
                        radius: AppTheme.cardRadius
                        color: AppColors.card
                        border.color: AppColors.border
                        Row {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 14
                            spacing: 24
                            Repeater {
                                model: [
                                    { code: "paid", count: ctl.paidCount, tone: AppColors.success },
                                    { code: "pending", count: ctl.pendingCount, tone: AppColors.warning },
                                    { code: "partial", count: ctl.partialCount, tone: AppColors.primary }
                                ]
                                Row {
                                    required property var modelData
                                    spacing: 6
                                    Rectangle { width: 10; height: 10; radius: 5; color: modelData.tone; anchors.verticalCenter: parent.verticalCenter }
                                    Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: StatusLabel.text(modelData.code) + StatusLabel.redraw; color: AppColors.foreground }
                                    Text { textFormat: Text.PlainText; font.pixelSize: AppTheme.bodySize; text: Fmt.count(modelData.count); font.bold: true; color: AppColors.foreground }
                                }
                            }
                        }
                    }

                    Text {
                        text: qsTr("finance.recent_invoices")
                        font.bold: true
                        font.pixelSize: AppTheme.subtitleSize
                        color: AppColors.foreground
                    }
                    LedgerTable {
                        objectName: "salesTable"
                        Layout.fillWidth: true
                        boundedHeight: false
                        rowCount: ctl.rows.length
                        emptyText: qsTr("auto.no_matching_records")
                        columns: [
                            { label: qsTr("auto.invoice_no"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.grand_total"), flex: 2, align: "right" },
                            { label: qsTr("finance.paid"), flex: 2, align: "right" },
                            { label: qsTr("auto.status"), flex: 2 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property int rowIndex: parent ? parent.rowIndex : -1
                                readonly property int columnIndex: parent ? parent.columnIndex : -1
                                readonly property var row: rowIndex >= 0 && rowIndex < ctl.rows.length ? ctl.rows[rowIndex] : null
                                width: parent ? parent.width : 0
                                implicitHeight: 28
                                Text {
                                    textFormat: Text.PlainText
                                    font.pixelSize: AppTheme.bodySize
                                    visible: cell.columnIndex !== 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    horizontalAlignment: cell.columnIndex === 2 || cell.columnIndex === 3 ? Text.AlignRight : Text.AlignLeft
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.bold: cell.columnIndex === 0
                                    color: AppColors.foreground
                                    text: !cell.row ? "" : cell.columnIndex === 0 ? cell.row.number : cell.columnIndex === 1 ? cell.row.date
                                        : cell.columnIndex === 2 ? cell.row.totalText : cell.row.paidText
                                }
                                StatusBadge {
                                    visible: cell.columnIndex === 4 && !!cell.row
                                    anchors.verticalCenter: parent.verticalCenter
                                    code: cell.row ? cell.row.status : ""
                                    tone: cell.row ? page.toneColor(cell.row.tone) : AppColors.warning
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
