import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Every purchase on this device, as the pull has brought them from the server: a search
// on purchase number and supplier name, the two base-currency sums of the listed rows
// and the table; a row opens the purchase view, the button the new purchase form.
Page {
    id: page
    objectName: "purchasesListScreen"
    background: Rectangle { color: AppColors.canvas }

    PurchaseListModel { id: purchases }
    readonly property alias model: purchases

    function openScreen(typeName, titleBn, titleEn, props) {
        const spec = AppMenu.resolveType(typeName, titleBn, titleEn, props || {})
        if (page.StackView.view)
            page.StackView.view.push(spec.url, spec.properties)
    }
    function newPurchase() { openScreen("CreatePurchaseScreen", "নতুন ক্রয়", "New Purchase", {}) }
    function view(row) {
        const r = purchases.row(row)
        if (r.localId !== undefined)
            openScreen("PurchaseReceiptScreen", r.purchaseNo, r.purchaseNo, { purchaseId: r.localId })
    }
    function clearSearch() { searchField.text = "" }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Text {
                    Layout.fillWidth: true
                    text: qsTr("auto.purchases")
                    font.pixelSize: AppTheme.headlineSmallSize
                    font.bold: true
                    color: AppColors.foreground
                    elide: Text.ElideRight
                }
                SearchField {
                    id: searchField
                    objectName: "purchaseSearch"
                    Layout.preferredWidth: 320
                    hint: qsTr("auto.search_purchase_no_or_supplier")
                    onTextChanged: purchases.searchText = text
                }
                Button {
                    objectName: "newPurchase"
                    visible: purchases.canCreate
                    highlighted: true
                    icon.source: ""
                    leftPadding: 36
                    text: qsTr("auto.new_purchase_1")
                    MaterialIcon { name: "add"; size: 18; color: "white"; x: 12; anchors.verticalCenter: parent.verticalCenter }
                    onClicked: page.newPurchase()
                }
            }

            SkeletonList {
                Layout.fillWidth: true
                visible: !purchases.ready && purchases.loadError.length === 0
                rowCount: 8
            }
            ErrorRetry {
                Layout.fillWidth: true
                visible: purchases.loadError.length > 0
                title: qsTr("auto.failed_to_load_purchase_list")
                detail: purchases.loadError
                icon: "cloud_off"
                onRetry: purchases.retry()
            }
            EmptyState {
                objectName: "noMatches"
                Layout.fillWidth: true
                visible: purchases.ready && purchases.loadError.length === 0 && purchases.count === 0 && purchases.searching
                icon: "search_off"
                message: I18n.fill(qsTr("auto.no_purchase_matches_query"), { query: purchases.searchText })
                hasAction: true
                actionLabel: qsTr("auto.clear_search")
                onAction: page.clearSearch()
            }
            EmptyState {
                objectName: "noPurchases"
                Layout.fillWidth: true
                visible: purchases.ready && purchases.loadError.length === 0 && purchases.count === 0 && !purchases.searching
                icon: "shopping_cart"
                message: qsTr("auto.no_purchases_yet") + "\n" + qsTr("auto.start_with_new_purchases")
            }

            RowLayout {
                Layout.fillWidth: true
                visible: purchases.ready && purchases.loadError.length === 0 && purchases.count > 0
                spacing: 16
                StatTile {
                    objectName: "totalPurchases"
                    label: qsTr("auto.total_purchases")
                    value: purchases.totalSumText
                    tone: AppColors.primary
                }
                StatTile {
                    objectName: "totalDue"
                    label: qsTr("auto.total_due")
                    value: purchases.dueSumText
                    tone: AppColors.destructive
                }
            }

            // Keeps the header at the top while no table fills the page.
            Item { Layout.fillHeight: true; visible: !table.visible }
            LedgerTable {
                id: table
                objectName: "purchaseTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 400
                visible: purchases.ready && purchases.loadError.length === 0 && purchases.count > 0
                minimumWidth: 760
                rowCount: purchases.count
                rowTapEnabled: true
                onRowTapped: (row) => page.view(row)
                columns: [
                    { label: qsTr("auto.supplier"), flex: 3 },
                    { label: qsTr("auto.purchases"), flex: 2 },
                    { label: qsTr("auto.date"), flex: 2 },
                    { label: qsTr("auto.grand_total"), flex: 2, align: "right" },
                    { label: qsTr("auto.total_due"), flex: 2, align: "right" }
                ]
                cellDelegate: Component {
                    Item {
                        id: cell
                        readonly property int column: parent ? parent.columnIndex : 0
                        readonly property var rowData: parent && parent.rowIndex >= 0 && purchases.count >= 0 ? purchases.row(parent.rowIndex) : ({})
                        implicitHeight: column === 3 && (rowData.approxBaseText || "").length > 0 ? 36 : 24
                        implicitWidth: 40
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: cell.column <= 2
                            font.pixelSize: AppTheme.bodySize
                            font.bold: cell.column === 0
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: cell.column === 0 ? AppColors.foreground : AppColors.mutedForeground
                            text: cell.column === 0 ? (cell.rowData.supplier || "")
                                : cell.column === 1 ? (cell.rowData.purchaseNo || "")
                                : (cell.rowData.dateText || "")
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: cell.column === 3
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                horizontalAlignment: Text.AlignRight
                                font.pixelSize: AppTheme.bodySize
                                color: AppColors.primary
                                text: cell.rowData.totalText || ""
                            }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                visible: (cell.rowData.approxBaseText || "").length > 0
                                horizontalAlignment: Text.AlignRight
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                                text: cell.rowData.approxBaseText || ""
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            visible: cell.column === 4 && !cell.rowData.paidOff
                            horizontalAlignment: Text.AlignRight
                            font.pixelSize: AppTheme.bodySize
                            color: AppColors.destructive
                            text: cell.rowData.dueText || ""
                        }
                        StatusBadge {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            visible: cell.column === 4 && !!cell.rowData.paidOff
                            label: qsTr("auto.paid_off")
                            tone: AppColors.success
                        }
                    }
                }
            }
        }
    }
}
