import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The purchase returns (debit notes) the server holds, read-only, in the server's order.
// Online: every opening fetches the list anew, and the header button fetches it again.
// Returns are raised from a goods received note, never here.
Page {
    id: page
    readonly property alias controller: ctl
    background: Rectangle { color: AppColors.canvas }

    PurchaseReturnsListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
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
                        text: qsTr("auto.purchase_return")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Button {
                        objectName: "refreshReturns"
                        flat: true
                        text: qsTr("auto.refresh")
                        onClicked: ctl.retry()
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon { name: "refresh"; size: 18; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("auto.refresh")
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.foreground
                            }
                        }
                    }
                }

                BusyIndicator {
                    objectName: "returnsBusy"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 48
                    visible: ctl.loading
                    running: visible
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 48
                    visible: !ctl.loading && ctl.loadError.length > 0
                    spacing: 12
                    Text {
                        textFormat: Text.PlainText
                        objectName: "returnsError"
                        Layout.fillWidth: true
                        Layout.leftMargin: 24
                        Layout.rightMargin: 24
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: ctl.loadError
                        font.pixelSize: AppTheme.bodySize
                        color: AppColors.mutedForeground
                    }
                    Button {
                        objectName: "retryReturns"
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: qsTr("auto.try_again")
                        onClicked: ctl.retry()
                    }
                }
                EmptyState {
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "assignment_return"
                    message: qsTr("auto.no_purchase_return_found")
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
                        objectName: "returnsTable"
                        width: Math.max(700, parent.parent.width)
                        minimumWidth: 700
                        boundedHeight: false
                        rowCount: ctl.count
                        columns: [
                            { label: qsTr("auto.purchase_return_number"), flex: 2 },
                            { label: qsTr("auto.supplier"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 },
                            // Money, so not "auto.amount": that one reads "Qty" on the receipts.
                            { label: qsTr("auto.amount_money"), flex: 2, align: "right" }
                        ]
                        cellDelegate: Component {
                            Text {
                                textFormat: Text.PlainText
                                readonly property var rowData: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                width: parent ? parent.width : 0
                                font.pixelSize: AppTheme.bodySize
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.bold: column === 0
                                horizontalAlignment: column === 3 ? Text.AlignRight : Text.AlignLeft
                                color: column === 3 ? AppColors.destructive : column === 2 ? AppColors.mutedForeground : AppColors.foreground
                                text: column === 0 ? (rowData.number || "") : column === 1 ? (rowData.supplier || "")
                                    : column === 2 ? (rowData.date ? Fmt.date(rowData.date) : "") : (rowData.amountText || "")
                            }
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
