import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Online orders: the list on the left, filtered as the user types, and the selected
// order on the right with its lines, figures and the two fulfilment actions. Every
// action acts on the order whose id the pane holds.
Page {
    id: page
    background: Rectangle { color: AppColors.background }

    OnlineOrdersController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }
    EcommerceStyle { id: style }
    readonly property var order: ctl.selected
    readonly property bool hasOrder: order.id !== undefined
    readonly property bool failed: ctl.loadError !== "" && ctl.loading

    RowLayout {
        anchors.fill: parent
        spacing: 0
        Rectangle {
            Layout.preferredWidth: 380
            Layout.fillHeight: true
            color: AppColors.background
            Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: AppColors.border }
            ColumnLayout {
                anchors.fill: parent
                anchors.rightMargin: 1
                spacing: 8
                Text { Layout.margins: 16; Layout.bottomMargin: 0; text: qsTr("ui_ecommerce.hub.orders"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                TextField {
                    maximumLength: TextLimits.search
                    font.pixelSize: AppTheme.fieldSize
                    objectName: "orderSearch"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12; Layout.rightMargin: 12
                    placeholderText: qsTr("ui_ecommerce.orders.search_hint")
                    onTextChanged: ctl.query = text
                }
                // The status chips wrap to a second line where the pane is too narrow
                // for all of them, instead of being cut at its edge.
                Flow {
                    id: chips
                    objectName: "statusFilter"
                    Layout.fillWidth: true
                    Layout.leftMargin: 12; Layout.rightMargin: 12
                    spacing: 6
                    Repeater {
                        model: ["", "pending", "confirmed", "processing", "shipped", "delivered", "cancelled"]
                        delegate: Rectangle {
                            required property string modelData
                            objectName: "status_" + (modelData || "all")
                            readonly property bool chosen: ctl.statusFilter === modelData
                            // Shaded to read on the card: the status colours and the muted
                            // one are too pale for a label this small as they are.
                            readonly property color tone: AppTheme.readable(modelData === "" ? AppColors.primary : style.statusColor(modelData), AppColors.card)
                            width: chipText.implicitWidth + 20; height: 30; radius: 15
                            color: chosen ? Qt.rgba(tone.r, tone.g, tone.b, 0.14) : "transparent"
                            border.color: chosen ? tone : AppColors.border
                            Text { textFormat: Text.PlainText; id: chipText; anchors.centerIn: parent; text: modelData === "" ? qsTr("ui_ecommerce.common.all") : ctl.statusLabel(modelData); color: parent.chosen ? parent.tone : AppTheme.readable(AppColors.mutedForeground, AppColors.card); font.bold: parent.chosen; font.pixelSize: AppTheme.captionSize }
                            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.statusFilter = parent.modelData }
                        }
                    }
                }
                SkeletonList { Layout.fillWidth: true; visible: ctl.loading && !page.failed; rowCount: 8 }
                ErrorRetry {
                    objectName: "ordersError"
                    Layout.fillWidth: true; Layout.fillHeight: true
                    visible: page.failed
                    detail: ctl.loadError
                    onRetry: ctl.retry()
                }
                EmptyState {
                    objectName: "ordersEmpty"
                    Layout.fillWidth: true; Layout.fillHeight: true
                    visible: !ctl.loading && ctl.count === 0
                    icon: "receipt_long"
                    message: ctl.totalCount === 0 ? qsTr("ui_ecommerce.orders.none_yet") : qsTr("ui_ecommerce.orders.none_filtered")
                }
                ListView {
                    id: list
                    objectName: "orderList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !ctl.loading && ctl.count > 0
                    clip: true
                    model: ctl.count
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Rectangle {
                        id: tile
                        required property int index
                        readonly property var o: ctl.count >= 0 ? ctl.row(index) : ({})
                        width: list.width
                        height: 78
                        color: o.id === ctl.selectedId ? Qt.rgba(AppColors.primary.r, AppColors.primary.g, AppColors.primary.b, 0.08) : "transparent"
                        RowLayout {
                            anchors.fill: parent; anchors.leftMargin: 14; anchors.rightMargin: 14; spacing: 8
                            Rectangle {
                                readonly property color tone: style.statusColor(tile.o.status || "")
                                implicitWidth: 36; implicitHeight: 36; radius: 18
                                color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                                MaterialIcon { anchors.centerIn: parent; name: style.statusIcon(tile.o.status || ""); size: 20; color: parent.tone }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true; spacing: 2
                                RowLayout {
                                    Layout.fillWidth: true
                                    Text { textFormat: Text.PlainText; Layout.maximumWidth: tile.width - 220; elide: Text.ElideRight; text: tile.o.orderNumber || tile.o.customerName || ""; font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                    // A local change the server's copy has not yet confirmed.
                                    MaterialIcon { objectName: "unsyncedMark"; visible: tile.o.pending === true || tile.o.isSynced === false; name: "cloud_queue"; size: 14; color: AppColors.mutedForeground }
                                }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: (tile.o.customerName || "") + " • " + (tile.o.customerPhone || ""); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground; elide: Text.ElideRight }
                                Row {
                                    spacing: 6
                                    StatusBadge { label: ctl.statusLabel(tile.o.status || ""); tone: style.statusColor(tile.o.status || "") }
                                    StatusBadge { label: ctl.paymentStatusLabel(tile.o.paymentStatus || ""); tone: style.paymentColor(tile.o.paymentStatus || "") }
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: Fmt.money(tile.o.totalAmount || 0); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: tile.o.createdAt ? Fmt.ago(tile.o.createdAt) : ""; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            }
                        }
                        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
                        MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: ctl.selectedId = tile.o.id }
                    }
                }
            }
        }

        Item {
            objectName: "detailPane"
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                objectName: "orderGone"
                anchors.fill: parent
                visible: ctl.selectedGone
                icon: "receipt_long"
                message: qsTr("ui_ecommerce.order_detail.gone")
            }
            Text {
                anchors.centerIn: parent
                visible: !page.hasOrder && !ctl.selectedGone && !ctl.loading
                text: qsTr("ui_ecommerce.orders.select_hint")
                color: AppColors.mutedForeground
                font.pixelSize: AppTheme.bodySize
            }
            ScrollView {
                anchors.fill: parent
                visible: page.hasOrder
                contentWidth: availableWidth
                ColumnLayout {
                    x: 24; y: 20
                    width: parent.width - 48
                    spacing: 12
                    RowLayout {
                        Layout.fillWidth: true
                        Text { textFormat: Text.PlainText; text: page.order.orderNumber || page.order.customerName || ""; font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                        StatusBadge { label: ctl.statusLabel(page.order.status || ""); tone: style.statusColor(page.order.status || "") }
                        Item { Layout.fillWidth: true }
                        Text { textFormat: Text.PlainText; text: page.order.createdAt ? Fmt.dateTime(page.order.createdAt) : "—"; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                    }
                    Text { visible: page.order.pending === true; text: qsTr("ui_ecommerce.order_detail.change_pending"); color: AppColors.warning; font.pixelSize: AppTheme.captionSize }
                    // A change the server refused for good: the order shows the server's status again, and why.
                    Text { textFormat: Text.PlainText; objectName: "statusRefusal"; visible: !!page.order.refusal; text: page.order.refusal || ""; color: AppColors.destructive; wrapMode: Text.Wrap; Layout.fillWidth: true; font.pixelSize: AppTheme.captionSize }
                    AppCard {
                        Layout.fillWidth: true
                        ColumnLayout {
                            width: parent.width
                            spacing: 4
                            Text { text: qsTr("ui_ecommerce.order_detail.customer"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; text: page.order.customerName || ""; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; text: page.order.customerPhone || ""; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: page.order.customerAddress || ""; wrapMode: Text.Wrap; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            RowLayout {
                                visible: page.order.hasArea === true
                                MaterialIcon { name: "map"; size: 14; color: AppColors.mutedForeground }
                                Text { textFormat: Text.PlainText; text: page.order.deliveryArea || ""; color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            }
                            Text { textFormat: Text.PlainText; visible: (page.order.notes || "") !== ""; Layout.fillWidth: true; wrapMode: Text.Wrap; text: page.order.notes || ""; color: AppColors.foreground; font.italic: true; font.pixelSize: AppTheme.bodySize }
                        }
                    }
                    AppCard {
                        Layout.fillWidth: true
                        ColumnLayout {
                            width: parent.width
                            spacing: 6
                            Text { text: qsTr("ui_ecommerce.order_detail.items"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { visible: !ctl.itemsLoading && ctl.items.length === 0; text: qsTr("ui_ecommerce.order_detail.items_not_synced"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            LayoutRepeater {
                                model: ctl.items
                                delegate: Item {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    implicitHeight: itemText.implicitHeight + 6
                                    Column {
                                        id: itemText
                                        anchors.left: parent.left
                                        anchors.right: itemTotal.left
                                        anchors.rightMargin: 12
                                        spacing: 1
                                        Text { textFormat: Text.PlainText; width: parent.width; elide: Text.ElideRight; text: modelData.productName; font.weight: Font.Medium; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                        Text { textFormat: Text.PlainText; visible: modelData.variantLabel !== ""; text: modelData.variantLabel; color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                                        Text { textFormat: Text.PlainText; text: Fmt.qty(modelData.quantity) + " × " + Fmt.money(modelData.unitPrice); color: AppColors.mutedForeground; font.pixelSize: AppTheme.captionSize }
                                    }
                                    Text { textFormat: Text.PlainText; id: itemTotal; anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter; text: Fmt.money(modelData.lineTotal); font.weight: Font.DemiBold; color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                                }
                            }
                        }
                    }
                    AppCard {
                        Layout.fillWidth: true
                        GridLayout {
                            width: parent.width
                            columns: 2
                            rowSpacing: 4
                            Text { text: qsTr("ui_ecommerce.order_detail.subtotal"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: Fmt.money(page.order.subtotal || 0); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Text { visible: (page.order.discountAmount || 0) > 0; text: qsTr("ui_ecommerce.order_detail.discount"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; visible: (page.order.discountAmount || 0) > 0; Layout.alignment: Qt.AlignRight; text: Fmt.money(-(page.order.discountAmount || 0)); color: AppColors.success; font.pixelSize: AppTheme.bodySize }
                            Text { visible: (page.order.deliveryCharge || 0) > 0; text: qsTr("ui_ecommerce.order_detail.delivery_charge"); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            Text { textFormat: Text.PlainText; visible: (page.order.deliveryCharge || 0) > 0; Layout.alignment: Qt.AlignRight; text: Fmt.money(page.order.deliveryCharge || 0); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                            Rectangle { Layout.columnSpan: 2; Layout.fillWidth: true; height: 1; color: AppColors.border }
                            Text { text: qsTr("ui_ecommerce.order_detail.grand_total"); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.subtitleSize }
                            Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: Fmt.money(page.order.totalAmount || 0); font.bold: true; color: AppColors.foreground; font.pixelSize: AppTheme.subtitleSize }
                            Text { textFormat: Text.PlainText; text: ctl.paymentMethodLabel(page.order.paymentMethod || ""); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
                            StatusBadge { Layout.alignment: Qt.AlignRight; label: ctl.paymentStatusLabel(page.order.paymentStatus || ""); tone: style.paymentColor(page.order.paymentStatus || "") }
                        }
                    }
                    RowLayout {
                        objectName: "orderActions"
                        visible: ctl.canFulfil && ctl.nextStatuses.length > 0
                        spacing: 12
                        RoundButton {
                            objectName: "dispatchButton"
                            enabled: !ctl.busy
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("ui_ecommerce.order_detail.dispatch")
                            contentItem: MaterialIcon { name: "local_shipping"; size: 20; color: AppColors.primary }
                            onClicked: dispatchDialog.open()
                        }
                        Button {
                            objectName: "statusButton"
                            enabled: !ctl.busy
                            highlighted: true
                            icon.source: ""
                            text: qsTr("ui_ecommerce.order_detail.change_status")
                            onClicked: statusSheet.open()
                        }
                    }
                    Item { implicitHeight: 24 }
                }
            }
        }
    }

    DesktopSheet {
        id: statusSheet
        objectName: "statusSheet"
        property string heading: page.order.orderNumber || ""
        preferredWidth: 480
        ColumnLayout {
            width: parent ? parent.width : 320
            spacing: 4
            Text { textFormat: Text.PlainText; text: statusSheet.heading; font.pixelSize: AppTheme.dialogTitleSize; font.bold: true; color: AppColors.foreground }
            Text { textFormat: Text.PlainText; text: I18n.fill(qsTr("ui_ecommerce.order_detail.current_status"), {status: ctl.statusLabel(page.order.status || "")}); color: AppColors.mutedForeground; font.pixelSize: AppTheme.bodySize }
            Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border }
            LayoutRepeater {
                model: ctl.nextStatuses
                delegate: ItemDelegate {
                    required property var modelData
                    Layout.fillWidth: true
                    implicitWidth: 320
                    contentItem: RowLayout {
                        spacing: 12
                        MaterialIcon { name: style.statusIcon(modelData.code); size: 20; color: style.statusColor(modelData.code) }
                        Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: I18n.fill(qsTr("ui_ecommerce.order_detail.set_status"), {status: modelData.label}); color: AppColors.foreground; font.pixelSize: AppTheme.bodySize }
                    }
                    onClicked: {
                        const id = page.order.id
                        statusSheet.close()
                        ctl.setStatus(id, modelData.code)
                    }
                }
            }
        }
    }

    TitledDialog {
        id: dispatchDialog
        objectName: "dispatchDialog"
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, page.width - 48)
        title: qsTr("ui_ecommerce.order_detail.dispatch")
        property var target: ({})
        onAboutToShow: target = page.order
        // The order it asks about is no longer the chosen one (the database changed).
        Connections {
            target: ctl
            function onSelectionChanged() {
                if (dispatchDialog.visible && dispatchDialog.target.id !== ctl.selectedId)
                    dispatchDialog.close()
            }
        }
        contentItem: Text {
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppColors.foreground
            font.pixelSize: AppTheme.bodySize
            text: I18n.fill(qsTr("auto.dispatch_confirm_message"), {orderNumber: dispatchDialog.target.orderNumber || "",
                customerName: dispatchDialog.target.customerName || "",
                area: dispatchDialog.target.hasArea ? dispatchDialog.target.deliveryArea : qsTr("ui_ecommerce.order_detail.no_area")})
        }
        footer: DialogButtonBox {
            Button { text: qsTr("ui_ecommerce.common.cancel"); flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "sendButton"; text: qsTr("ui_ecommerce.order_detail.send"); highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
        }
        onAccepted: ctl.dispatch(target.id)
    }

    SnackBarHost { id: snack }
}
