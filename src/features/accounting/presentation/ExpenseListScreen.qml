import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every expense recorded on this device, latest first, under today's and this month's
// totals. A row opens its detail; scanning, recording and deleting take
// "accounting.expense.manage". A delete is asked first, and a failure shown.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ExpenseListController {
        id: ctl
        objectName: "listController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openScreen(spec) {
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }

    component SummaryCard: AppCard {
        id: summary
        property string title: ""
        property string value: ""
        property color tone: AppColors.foreground
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        padding: 16
        implicitHeight: summaryColumn.implicitHeight + 32
        ColumnLayout {
            id: summaryColumn
            width: parent.width
            spacing: 6
            Text { textFormat: Text.PlainText; text: summary.title; font.pixelSize: AppTheme.bodySize; color: AppColors.mutedForeground }
            Text {
                textFormat: Text.PlainText
                objectName: "summaryValue"
                text: summary.value
                font.pixelSize: AppTheme.headlineSmallSize
                font.bold: true
                color: summary.tone
            }
        }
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
            maxWidth: 1400
            ColumnLayout {
                id: content
                width: parent.width
                y: 24
                spacing: 16

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 8
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.expenses")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "scanReceipt"
                        visible: ctl.canManage
                        outlined: true
                        iconName: "document_scanner"
                        text: qsTr("auto.scan_receipt")
                        onClicked: page.openScreen(ctl.scanReceiptScreen())
                    }
                    IconTextButton {
                        objectName: "newExpense"
                        visible: ctl.canManage
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_expense")
                        onClicked: page.openScreen(ctl.newExpenseScreen())
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 16
                    SummaryCard {
                        objectName: "todayCard"
                        title: qsTr("auto.todays_expense")
                        value: ctl.todayText
                        tone: AppColors.destructive
                    }
                    SummaryCard {
                        objectName: "monthCard"
                        title: qsTr("auto.this_months_expense")
                        value: ctl.monthText
                        tone: AppColors.warning
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "listError"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: ctl.loadError.length > 0
                    text: I18n.fill(qsTr("auto.error_with_details"), { error: ctl.loadError })
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }
                EmptyState {
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "receipt_long"
                    message: qsTr("auto.no_expenses_added_yet")
                }

                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "expenseTable"
                        width: Math.max(860, parent.parent.width)
                        minimumWidth: 860
                        boundedHeight: false
                        rowCount: ctl.count
                        rowTapEnabled: true
                        onRowTapped: (index) => {
                            const r = ctl.row(index)
                            detail.expenseId = r.id
                            detail.openedRow = ctl.openDetail(r.id)
                            detail.open()
                        }
                        columns: [
                            { label: qsTr("auto.category"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.payee"), flex: 2 },
                            { label: qsTr("auto.payment"), flex: 2 },
                            { label: qsTr("ui_expenses.amount"), flex: 2, align: "right" },
                            { label: "", width: 44 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var rowData: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                implicitWidth: 40
                                Row {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column === 0
                                    spacing: 6
                                    MaterialIcon { name: "north_east"; size: 16; color: AppColors.destructive }
                                    Text {
                                        textFormat: Text.PlainText
                                        width: parent.width - 22
                                        text: cell.rowData.category || ""
                                        font.pixelSize: AppTheme.bodySize
                                        font.weight: Font.DemiBold
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppColors.foreground
                                    }
                                }
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column >= 1 && cell.column <= 4
                                    horizontalAlignment: cell.column === 4 ? Text.AlignRight : Text.AlignLeft
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: cell.column === 4
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: cell.column === 4 ? AppColors.destructive : AppColors.mutedForeground
                                    text: cell.column === 1 ? (cell.rowData.dateText || "")
                                        : cell.column === 2 ? (cell.rowData.payee !== undefined ? cell.rowData.payee : "")
                                        : cell.column === 3 ? (cell.rowData.payment || "")
                                        : (cell.rowData.amountText || "")
                                }
                                LedgerAction {
                                    objectName: "deleteAction"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 5 && ctl.canManage
                                    enabled: !ctl.busy
                                    icon: "delete"
                                    label: qsTr("auto.delete")
                                    tone: AppColors.destructive
                                    onTapped: {
                                        confirm.expenseId = cell.rowData.id
                                        confirm.detail = ctl.confirmText(cell.rowData.id)
                                        ctl.pickForDelete(cell.rowData.id)
                                        confirm.open()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ExpenseDetailDialog {
        id: detail
        objectName: "detailDialog"
        controller: ctl
    }

    AppDialog {
        id: confirm
        objectName: "deleteConfirm"
        property var expenseId: 0
        property string detail: ""
        contentItem: ColumnLayout {
            implicitWidth: 420
            spacing: 12
            Text {
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("auto.delete_expense_confirm")
                font.bold: true
                font.pixelSize: AppTheme.subtitleSize
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: confirm.detail
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.margins: 12
                Button { text: qsTr("auto.no"); flat: true; onClicked: confirm.close() }
                Button {
                    objectName: "confirmDelete"
                    text: qsTr("auto.delete")
                    highlighted: true
                    Material.accent: AppColors.destructive
                    onClicked: {
                        confirm.close()
                        ctl.deleteExpense(confirm.expenseId)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
