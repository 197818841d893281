import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// Dealer orders by status, opening on the pending ones. Marking an order delivered
// needs "sales.delivery.manage"; its button is busy while the call runs, so a second
// click sends nothing.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    header: ToolBar {
        Material.background: AppColors.card
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                visible: page.StackView.view && page.StackView.view.depth > 1
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
            }
            Text { Layout.fillWidth: true; text: qsTr("auto.distribution_orders"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.refresh() }
        }
    }

    DistOrdersController {
        id: ctl
        objectName: "distOrdersController"
        onNotice: (text, kind) => snack.show(text, kind)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        Flow {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 16
            spacing: 8
            Repeater {
                model: ctl.filters()
                delegate: Button {
                    required property var modelData
                    objectName: "filter_" + (modelData.value || "all")
                    // Chosen is drawn as highlighted alone: Material fills a checked
                    // highlighted button in a pale accent that white text cannot be read on.
                    highlighted: ctl.filter === modelData.value
                    // A screen reader still hears the choice as a checked option.
                    Accessible.checkable: true
                    Accessible.checked: highlighted
                    flat: !highlighted
                    text: modelData.label
                    onClicked: ctl.filter = modelData.value
                }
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
            objectName: "ordersError"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length > 0
            detail: ctl.loadError
            onRetry: ctl.refresh()
        }
        EmptyState {
            objectName: "noOrders"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.orders.length === 0
            icon: "local_shipping"
            message: qsTr("auto.no_orders")
        }
        ListView {
            id: list
            objectName: "orderList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !ctl.loading && ctl.loadError.length === 0 && ctl.orders.length > 0
            clip: true
            spacing: 8
            model: ctl.orders
            ScrollBar.vertical: DesktopScrollBar {}
            delegate: Item {
                id: orderTile
                required property var modelData
                width: list.width
                implicitHeight: card.implicitHeight
                Rectangle {
                    id: card
                    width: Math.min(parent.width - 48, 1352)
                    anchors.horizontalCenter: parent.horizontalCenter
                    implicitHeight: orderRow.implicitHeight + 24
                    radius: AppTheme.cardRadius
                    color: AppColors.card
                    border.color: AppColors.border
                    RowLayout {
                        id: orderRow
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: orderTile.modelData.dealer; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; font.weight: Font.DemiBold; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: orderTile.modelData.subtitle; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                        }
                        Button {
                            objectName: "deliverButton"
                            visible: orderTile.modelData.pending && ctl.canDeliver
                            enabled: !orderTile.modelData.delivering
                            Material.background: AppTheme.readable(AppColors.success, "white")
                            Material.foreground: "white"
                            text: qsTr("auto.delivery")
                            onClicked: ctl.deliver(orderTile.modelData.id)
                        }
                        Text {
                            textFormat: Text.PlainText
                            visible: !orderTile.modelData.pending
                            text: Fmt.money(orderTile.modelData.amount)
                            font.pixelSize: AppTheme.bodySize
                            font.bold: true
                            color: AppColors.foreground
                        }
                    }
                }
            }
        }
    }

    SnackBarHost { id: snack }
}
