import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Every stock movement of every product, newest first, found by product or reference.
// The sign and colour follow the real change of stock.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    StockMovementListController { id: ctl }

    function toneColor(tone) {
        return tone === "up" ? AppColors.success : tone === "down" ? AppColors.destructive
            : tone === "adjust" ? "#7c3aed" : AppColors.mutedForeground
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 16
        ContentWidth {
            Layout.fillWidth: true
            Layout.fillHeight: true
            maxWidth: 1400
            ColumnLayout {
                width: parent.width
                height: parent.height
                spacing: 16
                Text {
                    Layout.leftMargin: 24
                    text: qsTr("auto.stock_movement")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                }
                TextField {
                    maximumLength: TextLimits.name
                    font.pixelSize: AppTheme.fieldSize
                    id: search
                    objectName: "movementSearch"
                    Layout.leftMargin: 24
                    Layout.preferredWidth: 320
                    placeholderText: qsTr("auto.search_by_product_reference")
                    leftPadding: 36
                    onTextEdited: ctl.search(text)
                    MaterialIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "search"; size: 18; color: AppColors.mutedForeground }
                }
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.loading; running: visible }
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
                    visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                    icon: "swap_vert"
                    message: ctl.query.trim().length > 0 ? qsTr("auto.no_movements_found") : qsTr("auto.there_is_no_stock_movement")
                }
                Flickable {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 16
                    visible: !ctl.loading && ctl.count > 0
                    contentWidth: table.width
                    clip: true
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    LedgerTable {
                        id: table
                        objectName: "movementTable"
                        width: Math.max(900, parent.parent.width)
                        height: parent.parent.height
                        minimumWidth: 900
                        rowCount: ctl.count
                        emptyText: qsTr("auto.there_is_no_stock_movement")
                        columns: [
                            { label: qsTr("auto.product"), flex: 3 },
                            { label: qsTr("auto.reference_type"), flex: 3 },
                            { label: qsTr("auto.date"), flex: 2 },
                            { label: qsTr("auto.quantity"), flex: 2, align: "right" },
                            { label: qsTr("auto.stock_before"), flex: 2, align: "right" },
                            { label: qsTr("auto.stock_after"), flex: 2, align: "right" }
                        ]
                        cellDelegate: Component {
                            Text {
                                textFormat: Text.PlainText
                                readonly property int column: parent ? parent.columnIndex : 0
                                readonly property var m: parent && parent.rowIndex >= 0 && ctl.count >= 0 ? ctl.row(parent.rowIndex) : ({})
                                text: column === 0 ? (m.productName || "") : column === 1 ? (m.reference || "")
                                    : column === 2 ? (m.date || "") : column === 3 ? (m.quantity || "")
                                    : column === 4 ? (m.before || "") : (m.after || "")
                                elide: Text.ElideRight
                                horizontalAlignment: column >= 3 ? Text.AlignRight : Text.AlignLeft
                                font.pixelSize: column === 2 ? AppTheme.smallSize : AppTheme.bodySize
                                font.bold: column === 0 || column === 3
                                color: column === 3 ? page.toneColor(m.tone) : column === 2 ? AppColors.mutedForeground : AppColors.foreground
                            }
                        }
                    }
                }
                // Takes the height the table would, so that the heading and the search
                // stay at the top while the list loads or is empty.
                Item { Layout.fillHeight: true; visible: ctl.loading || ctl.count === 0 }
            }
        }
    }
}
