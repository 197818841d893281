import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every local purchase order, newest first, with its sync cloud and status. Creating
// and deleting take "purchasing.po.create"; a delete is asked first, and a failure shown.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    PurchaseOrderListController {
        id: ctl
        objectName: "listController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openScreen(spec) {
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
    }
    function toneColor(tone) {
        return tone === "success" ? AppColors.success : tone === "destructive" ? AppColors.destructive : AppColors.warning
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
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.purchase_orders")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newOrder"
                        visible: ctl.canCreate
                        highlighted: true
                        iconName: "add"
                        text: qsTr("auto.new_order")
                        onClicked: page.openScreen(ctl.newOrderScreen())
                    }
                }

                SkeletonList {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: ctl.loading
                    rowCount: 8
                }
                ErrorRetry {
                    objectName: "listError"
                    Layout.fillWidth: true
                    visible: ctl.loadError.length > 0
                    detail: ctl.loadError
                    icon: "cloud_off"
                    onRetry: ctl.retry()
                }
                EmptyState {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "shopping_cart"
                    message: qsTr("auto.no_purchase_orders") + "\n" + qsTr("auto.start_with_new_order")
                }

                Flickable {
                    objectName: "listTable"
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
                        objectName: "orderTable"
                        width: Math.max(860, parent.parent.width)
                        minimumWidth: 860
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.purchase_orders"), flex: 2 },
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.expected_date"), flex: 2 },
                            { label: qsTr("auto.grand_total"), flex: 2, align: "right" },
                            { label: qsTr("auto.status"), flex: 2 },
                            { label: "", width: 44 }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property var rowData: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                implicitHeight: 28
                                implicitWidth: 40
                                Text {
                                    textFormat: Text.PlainText
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: parent.width
                                    visible: cell.column <= 2
                                    font.pixelSize: AppTheme.bodySize
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    font.bold: cell.column === 0
                                    color: cell.column === 0 ? AppColors.foreground : AppColors.mutedForeground
                                    text: cell.column === 0 ? (cell.rowData.orderNo || "")
                                        : cell.column === 1 ? (cell.rowData.dateText || "")
                                        : (cell.rowData.expectedText || "")
                                }
                                Row {
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 3
                                    spacing: 6
                                    Text {
                                        textFormat: Text.PlainText
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        color: AppColors.foreground
                                        text: cell.rowData.totalText || ""
                                    }
                                    MaterialIcon {
                                        objectName: "syncCloud"
                                        name: cell.rowData.synced ? "cloud_done" : "cloud_queue"
                                        size: 16
                                        color: cell.rowData.synced ? AppColors.success : AppColors.mutedForeground
                                    }
                                }
                                StatusBadge {
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 4
                                    label: cell.rowData.statusLabel || ""
                                    tone: page.toneColor(cell.rowData.statusTone || "")
                                }
                                LedgerAction {
                                    objectName: "deleteAction"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 5 && ctl.canDelete
                                    // One delete at a time: the action rests while one runs.
                                    enabled: !ctl.busy
                                    icon: "delete"
                                    label: qsTr("auto.delete")
                                    tone: AppColors.destructive
                                    onTapped: {
                                        confirm.orderId = cell.rowData.id
                                        ctl.pickForDelete(cell.rowData.id)
                                        confirm.detail = ctl.confirmText(cell.rowData.id)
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

    AppDialog {
        id: confirm
        property var orderId: 0
        property string detail: ""
        preferredWidth: 420
        contentItem: ColumnLayout {
            spacing: 12
            Text {
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("auto.delete_order_confirm")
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
                        ctl.deleteOrder(confirm.orderId)
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
