import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Every stock adjustment, newest first, with the way to a new one for those who may
// adjust stock.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    StockAdjustmentListController { id: ctl }

    function openPage(component, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(component), props || {})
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
                        text: qsTr("auto.stock_adjustment")
                        font.pixelSize: AppTheme.headlineSmallSize
                        font.bold: true
                        color: AppColors.foreground
                    }
                    Button {
                        objectName: "newAdjustment"
                        visible: ctl.canAdjust
                        highlighted: true
                        text: qsTr("auto.new_adjustment")
                        onClicked: page.openPage("CreateStockAdjustmentScreen.qml")
                    }
                }

                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    visible: ctl.loading
                    running: visible
                }
                Text {
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
                    Layout.leftMargin: 24
                    visible: !ctl.loading && ctl.loadError.length > 0
                    text: ctl.loadError
                    color: AppColors.destructive
                }
                EmptyState {
                    Layout.fillWidth: true
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.model.count === 0
                    icon: "tune"
                    message: qsTr("auto.no_stock_adjustment")
                }

                Flickable {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    visible: !ctl.loading && ctl.model.count > 0
                    implicitHeight: table.implicitHeight
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "adjustmentTable"
                        width: Math.max(700, parent.parent.width)
                        minimumWidth: 700
                        boundedHeight: false
                        rowCount: ctl.model.count
                        columns: [
                            { label: qsTr("auto.reference"), flex: 2 },
                            { label: qsTr("auto.reason"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 }
                        ]
                        cellDelegate: Component {
                            Text {
                                textFormat: Text.PlainText
                                readonly property var rowData: parent && parent.rowIndex >= 0 ? ctl.model.get(parent.rowIndex) : ({})
                                readonly property int column: parent ? parent.columnIndex : 0
                                font.pixelSize: AppTheme.bodySize
                                elide: Text.ElideRight
                                font.bold: column === 0
                                color: column === 2 ? AppColors.mutedForeground : AppColors.foreground
                                text: column === 0 ? (rowData.adjustmentNo || "")
                                    : column === 1 ? ctl.reasonLabel(rowData.reason || "")
                                    : ctl.dateText(rowData.date)
                            }
                        }
                    }
                }
            }
        }
    }
}
