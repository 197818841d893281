import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Fund transfers between the shop's cash and bank accounts, latest first, each with its
// sync mark. A new transfer takes "accounting.payment.create".
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    TransferListController {
        id: ctl
        objectName: "listController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openScreen(spec) {
        if (spec && spec.url && page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties || {})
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
                y: 20
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Text {
                        Layout.fillWidth: true
                        text: qsTr("auto.fund_transfer")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    IconTextButton {
                        objectName: "newTransfer"
                        visible: ctl.canCreate
                        highlighted: true
                        iconName: "swap_horiz"
                        text: qsTr("auto.new_transfer")
                        onClicked: page.openScreen(ctl.newTransferScreen())
                    }
                }

                SkeletonList {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: ctl.loading
                    rowCount: 8
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "listError"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    visible: ctl.loadError.length > 0
                    text: I18n.fill(qsTr("ui_transfers.error"), { e: ctl.loadError })
                    wrapMode: Text.WordWrap
                    font.pixelSize: AppTheme.bodySize
                    color: AppColors.destructive
                }
                EmptyState {
                    objectName: "emptyState"
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "swap_horiz"
                    message: qsTr("auto.no_transfer_found")
                }

                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 24
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "transferTable"
                        width: Math.max(860, parent.parent.width)
                        minimumWidth: 860
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.source_from"), flex: 2 },
                            { label: qsTr("auto.destination_to"), flex: 2 },
                            { label: qsTr("auto.description_optional"), flex: 3 },
                            { label: qsTr("ui_expenses.amount"), flex: 2, align: "right" },
                            { label: "", width: 40 }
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
                                    visible: cell.column <= 4
                                    horizontalAlignment: cell.column === 4 ? Text.AlignRight : Text.AlignLeft
                                    font.pixelSize: AppTheme.bodySize
                                    font.bold: cell.column === 4
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: cell.column === 4 ? AppColors.primary : AppColors.foreground
                                    text: cell.column === 0 ? (cell.rowData.dateText || "")
                                        : cell.column === 1 ? (cell.rowData.from || "")
                                        : cell.column === 2 ? (cell.rowData.to || "")
                                        : cell.column === 3 ? (cell.rowData.description || "")
                                        : (cell.rowData.amountText || "")
                                }
                                MaterialIcon {
                                    objectName: "syncCloud"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: cell.column === 5
                                    name: cell.rowData.synced ? "cloud_done" : "cloud_queue"
                                    size: 16
                                    color: cell.rowData.synced ? AppColors.success : AppColors.mutedForeground
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
