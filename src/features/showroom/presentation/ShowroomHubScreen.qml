import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The showroom's start: three key figures over every sale, the sales table (newest
// first) and the way to a new sale and into each sale's detail. It follows the local
// sales table, so a new sale or a payment shows at once.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ShowroomHubController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    function openPage(file, props) {
        if (page.StackView.view)
            page.StackView.view.push(Qt.resolvedUrl(file), props || {})
    }
    function statusTone(status) {
        return status === "completed" ? AppColors.success : status === "cancelled" ? AppColors.destructive : AppColors.warning
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            Text {
                Layout.fillWidth: true
                text: qsTr("auto.showroom_bike")
                font.pixelSize: AppTheme.titleSize
                font.bold: true
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            Button {
                objectName: "newSale"
                visible: ctl.canCreate
                highlighted: true
                text: "+  " + qsTr("auto.new_sales")
                onClicked: page.openPage("CreateSaleScreen.qml")
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            spacing: 16

            SkeletonList { Layout.fillWidth: true; visible: ctl.loading; rowCount: 8 }
            ErrorRetry {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                detail: ctl.loadError
                onRetry: ctl.reload()
            }
            EmptyState {
                objectName: "noSales"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.count === 0
                icon: "two_wheeler"
                message: qsTr("auto.no_sales") + "\n" + qsTr("auto.add_installment_cash_bike_sale")
            }

            RowLayout {
                Layout.fillWidth: true
                visible: ctl.count > 0
                spacing: 16
                LayoutRepeater {
                    model: [
                        { label: qsTr("auto.total_sales"), value: Fmt.count(ctl.count), icon: "two_wheeler", tone: AppColors.primary },
                        { label: qsTr("auto.total_outstanding_installments"), value: Fmt.money(ctl.totalDue), icon: "account_balance_wallet", tone: AppColors.destructive },
                        { label: qsTr("auto.total_collected"), value: Fmt.money(ctl.totalCollected), icon: "payments", tone: AppColors.success }
                    ]
                    delegate: AppCard {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 84
                        RowLayout {
                            anchors.fill: parent
                            spacing: 12
                            Rectangle {
                                width: 44; height: 44; radius: 12
                                color: Qt.alpha(modelData.tone, 0.12)
                                MaterialIcon { anchors.centerIn: parent; name: modelData.icon; size: 24; color: modelData.tone }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.label; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: modelData.value; elide: Text.ElideRight; font.pixelSize: AppTheme.headlineSmallSize; font.bold: true; color: AppColors.foreground }
                            }
                        }
                    }
                }
            }

            LedgerTable {
                id: table
                objectName: "salesTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: ctl.count > 0
                rowCount: ctl.count
                rowTapEnabled: true
                // Made anew with every change of the list, so each row reads its record again.
                rowData: ctl.count >= 0 && !ctl.loading ? ((i) => ctl.row(i)) : null
                onRowTapped: (i) => page.openPage("SaleDetailScreen.qml", { saleId: ctl.row(i).id })
                columns: [
                    { label: qsTr("auto.bike_name_model"), flex: 3 },
                    { label: qsTr("auto.sale_number_short"), flex: 2 },
                    { label: qsTr("auto.payment_type"), flex: 2 },
                    { label: qsTr("auto.total_payable"), flex: 2, align: "right" },
                    { label: qsTr("auto.due"), flex: 2, align: "right" },
                    { label: qsTr("auto.status"), flex: 1, align: "center" }
                ]
                cellDelegate: Component {
                    Item {
                        readonly property int column: parent ? parent.columnIndex : -1
                        readonly property var s: parent && parent.rowData ? parent.rowData : ({})
                        implicitHeight: 24
                        Row {
                            visible: column === 0
                            spacing: 6
                            width: parent.width
                            MaterialIcon { name: "two_wheeler"; size: 16; color: AppColors.primary; anchors.verticalCenter: parent.verticalCenter }
                            Text { textFormat: Text.PlainText; width: parent.width - 22; text: s.bikeName || ""; elide: Text.ElideRight; font.pixelSize: AppTheme.tableDataTextSize; font.bold: true; color: AppColors.foreground; anchors.verticalCenter: parent.verticalCenter }
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: column > 0 && column < 5
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            horizontalAlignment: column >= 3 ? Text.AlignRight : Text.AlignLeft
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.tableDataTextSize
                            font.bold: column === 4 && s.totalDue > 0
                            text: column === 1 ? (s.saleNumber || "")
                                : column === 2 ? (s.paymentType === "cash" ? qsTr("auto.cash") : I18n.fill(qsTr("auto.installment_duration_months"), { months: Fmt.count(s.months || 0) }))
                                : column === 3 ? Fmt.money(s.totalPayable || 0)
                                : column === 4 ? (s.totalDue > 0 ? Fmt.money(s.totalDue) : qsTr("auto.paid_off")) : ""
                            color: column === 1 ? AppColors.mutedForeground
                                : column === 4 ? (s.totalDue > 0 ? AppColors.destructive : AppColors.success) : AppColors.foreground
                        }
                        StatusBadge {
                            visible: column === 5
                            anchors.centerIn: parent
                            code: s.status || ""
                            tone: page.statusTone(s.status)
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
