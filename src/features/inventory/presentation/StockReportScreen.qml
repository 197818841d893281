import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The local stock report: what the stock on hand is worth at cost and at sale price,
// how many counted products there are, how many are low and out, and the products by
// their value at cost. It reads the local catalogue, so it works offline and follows
// every change at once; the server's own report downloads from the export menu.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    StockReportController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props)
    }
    function toneOf(state) {
        return state === "out" ? AppColors.destructive : state === "low" ? AppColors.warning : AppColors.success
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }

    ErrorRetry {
        objectName: "reportError"
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        title: ctl.loadError
        icon: "cloud_off"
        onRetry: ctl.retry()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: !ctl.loading && ctl.loadError.length === 0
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
                anchors.top: parent.top
                anchors.topMargin: 24
                spacing: 16

                Text {
                    Layout.leftMargin: 24
                    text: qsTr("auto.stock_report")
                    font.pixelSize: AppTheme.headlineSize
                    font.bold: true
                    color: AppColors.foreground
                }

                // The tiles describe every counted product; the filters do not narrow them.
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    StatTile {
                        objectName: "tileCost"
                        label: qsTr("auto.stock_value_cost")
                        value: Fmt.money(ctl.valueAtCost)
                        tone: AppColors.primary
                    }
                    StatTile {
                        objectName: "tileSale"
                        label: qsTr("auto.stock_value_sale")
                        value: Fmt.money(ctl.valueAtSale)
                        tone: "#2563EB"
                    }
                    StatTile {
                        objectName: "tileTracked"
                        label: qsTr("auto.stock_kept_products")
                        value: Fmt.count(ctl.trackedCount)
                        tone: AppColors.success
                    }
                    StatTile {
                        objectName: "tileLowOut"
                        label: qsTr("auto.low_stock_out_of_stock")
                        value: Fmt.count(ctl.lowCount) + " / " + Fmt.count(ctl.outCount)
                        tone: AppColors.destructive
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    spacing: 12
                    SearchField {
                        objectName: "reportSearch"
                        Layout.preferredWidth: 320
                        hint: qsTr("auto.search_product")
                        onTextEdited: ctl.search = text
                        onSearched: (t) => ctl.search = t
                    }
                    Button {
                        id: lowChip
                        objectName: "lowChip"
                        checkable: true
                        checked: ctl.lowOnly
                        flat: true
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon {
                                visible: lowChip.checked
                                name: "check"
                                size: 16
                                color: AppColors.destructive
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                text: qsTr("auto.low_stock")
                                color: lowChip.checked ? AppColors.destructive : AppColors.foreground
                                font.pixelSize: AppTheme.bodySize
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        background: Rectangle {
                            implicitHeight: 32
                            radius: height / 2
                            color: lowChip.checked ? Qt.rgba(AppColors.destructive.r, AppColors.destructive.g, AppColors.destructive.b, 0.12)
                                                   : "transparent"
                            border.color: lowChip.checked ? AppColors.destructive : AppColors.border
                        }
                        onClicked: ctl.lowOnly = !ctl.lowOnly
                    }
                    Item { Layout.fillWidth: true }
                    ExportMenuButton { spec: ctl.exportSpec }
                    ReportActions { builder: () => ctl.document() }
                }

                Text {
                    objectName: "noProducts"
                    visible: ctl.rows.length === 0
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 32
                    text: qsTr("auto.no_products")
                    color: AppColors.mutedForeground
                    font.pixelSize: AppTheme.labelSize
                }

                Flickable {
                    id: tableFrame
                    visible: ctl.rows.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    ScrollBar.horizontal: DesktopScrollBar {}
                    LedgerTable {
                        id: table
                        objectName: "stockTable"
                        width: Math.max(820, tableFrame.width)
                        minimumWidth: 820
                        boundedHeight: false
                        rowCount: ctl.rows.length
                        rowTapEnabled: true
                        onRowTapped: (row) => page.openPage("ProductProfileScreen.qml", { productId: ctl.rows[row].localId })
                        columns: [
                            { label: qsTr("auto.product"), flex: 4 },
                            { label: qsTr("auto.stock"), flex: 2, align: "right" },
                            { label: qsTr("auto.status"), flex: 2 },
                            { label: qsTr("auto.stock_value_cost"), flex: 2, align: "right" }
                        ]
                        cellDelegate: Component {
                            Item {
                                id: cell
                                readonly property int rowIndex: parent ? parent.rowIndex : -1
                                readonly property int columnIndex: parent ? parent.columnIndex : -1
                                readonly property var row: rowIndex >= 0 && rowIndex < ctl.rows.length ? ctl.rows[rowIndex] : null
                                width: parent ? parent.width : 0
                                implicitHeight: Math.max(cellText.implicitHeight, badge.implicitHeight)
                                Text {
                                    textFormat: Text.PlainText
                                    id: cellText
                                    visible: cell.columnIndex !== 2
                                    width: parent.width
                                    anchors.verticalCenter: parent.verticalCenter
                                    horizontalAlignment: cell.columnIndex === 1 || cell.columnIndex === 3 ? Text.AlignRight : Text.AlignLeft
                                    text: !cell.row ? "" : cell.columnIndex === 0 ? cell.row.name
                                        : cell.columnIndex === 1 ? cell.row.stockText : Fmt.money(cell.row.value)
                                    font.weight: cell.columnIndex === 1 ? Font.Normal : Font.DemiBold
                                    font.pixelSize: AppTheme.bodySize
                                    color: AppColors.foreground
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                StatusBadge {
                                    id: badge
                                    visible: cell.columnIndex === 2 && !!cell.row
                                    anchors.verticalCenter: parent.verticalCenter
                                    label: cell.row ? qsTr(cell.row.stateKey) : ""
                                    tone: cell.row ? page.toneOf(cell.row.state) : AppColors.success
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
