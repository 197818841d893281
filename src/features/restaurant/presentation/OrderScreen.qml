import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// One order: the dishes on the left (the counter's grid: names folded once, only the
// tiles in view built), the order's items with their kitchen state on the right, a
// void on every item, and the footer with the total and the settle button.
Page {
    id: page
    objectName: "orderScreen"
    property int orderId: 0
    property string tableName: ""
    background: Rectangle { color: AppColors.canvas }

    RestaurantOrderController {
        id: ctl
        orderId: page.orderId
        onNotice: (text, kind) => snack.show(text, kind)
        onItemAdded: name => snack.show(name + " " + qsTr("auto.modifier_added"), "default", 700)
        onModifiersNeeded: (productId, name, basePrice, groups) => {
            picker.productId = productId
            picker.productName = name
            pickerCtl.basePrice = basePrice
            pickerCtl.groups = groups
            picker.open()
        }
        onSettleReady: quote => {
            settleCtl.quote = quote
            settleSheet.open()
        }
    }
    ModifierPickerController { id: pickerCtl }
    SettleSheetController {
        id: settleCtl
        // A billed order takes no more items: the screen goes back to the floor and says so there.
        onSettled: result => {
            settleSheet.close()
            Snacks.show(ctl.settledText(result), "success")
            if (page.StackView.view)
                page.StackView.view.pop()
        }
    }

    function askVoid(itemId, name) {
        voidSheet.itemId = itemId
        voidSheet.itemName = name
        voidSheet.reset()
        voidSheet.open()
    }

    header: ToolBar {
        Material.background: AppColors.card
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            ToolButton {
                objectName: "orderBack"
                visible: !!page.StackView.view
                contentItem: MaterialIcon { name: "arrow_back"; size: 22; color: AppColors.foreground }
                onClicked: page.StackView.view.pop()
                ToolTip.visible: hovered
                ToolTip.text: qsTr("auto.go_back")
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                Layout.leftMargin: page.StackView.view ? 0 : 12
                text: I18n.fill(qsTr("ui_restaurant.order_title"), { title: page.tableName })
                elide: Text.ElideRight
                font.pixelSize: AppTheme.appBarTitleSize
                font.bold: true
                color: AppColors.foreground
            }
        }
    }

    ContentWidth {
        anchors.fill: parent
        maxWidth: 1400
        RowLayout {
            width: parent.width
            height: parent.height
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 16
                spacing: 12
                SearchField {
                    objectName: "dishSearch"
                    Layout.fillWidth: true
                    hint: qsTr("auto.search_product_ellipsis")
                    onSearched: text => ctl.search = text
                }
                SkeletonList { Layout.fillWidth: true; visible: ctl.dishesLoading; rowCount: 8 }
                EmptyState {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !ctl.dishesLoading && ctl.dishes.count === 0
                    icon: "fastfood"
                    message: qsTr("auto.there_are_no_products")
                }
                GridView {
                    id: dishGrid
                    objectName: "dishGrid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: !ctl.dishesLoading && ctl.dishes.count > 0
                    clip: true
                    readonly property int columns: Math.max(1, Math.ceil(width / 168))
                    cellWidth: width / columns
                    cellHeight: cellWidth * 1.1
                    model: ctl.dishes
                    ScrollBar.vertical: DesktopScrollBar {}
                    delegate: Item {
                        id: dish
                        required property var model
                        width: dishGrid.cellWidth
                        height: dishGrid.cellHeight
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 4
                            radius: AppTheme.cardRadius
                            color: AppColors.card
                            border.color: AppColors.border
                            ColumnLayout {
                                anchors.centerIn: parent
                                width: parent.width - 8
                                spacing: 6
                                MaterialIcon { Layout.alignment: Qt.AlignHCenter; name: "fastfood"; size: 28; color: AppColors.primary }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: dish.model.name; maximumLineCount: 2; wrapMode: Text.Wrap; elide: Text.ElideRight; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                                Text { textFormat: Text.PlainText; Layout.fillWidth: true; horizontalAlignment: Text.AlignHCenter; text: dish.model.price; font.pixelSize: AppTheme.captionSize; font.bold: true; color: AppColors.primary }
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                enabled: ctl.canOrder && !ctl.busy
                                onClicked: ctl.pickDish(dish.model.localId)
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 340
                Layout.fillHeight: true
                color: AppColors.card
                Rectangle { width: 1; height: parent.height; color: AppColors.border }
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    SkeletonList { Layout.fillWidth: true; visible: ctl.itemsLoading; rowCount: 5 }
                    EmptyState {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.itemsLoading && ctl.items.length === 0
                        icon: "restaurant_menu"
                        message: qsTr("auto.no_items_on_order_nadd_from_be")
                    }
                    ListView {
                        id: itemList
                        objectName: "orderItems"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        visible: !ctl.itemsLoading && ctl.items.length > 0
                        clip: true
                        spacing: 6
                        model: ctl.items
                        ScrollBar.vertical: DesktopScrollBar {}
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            readonly property color tone: modelData.kotStatus === "served" ? AppColors.success
                                : modelData.kotStatus === "preparing" ? AppColors.warning : AppColors.mutedForeground
                            width: itemList.width
                            implicitHeight: row.implicitHeight + 16
                            radius: AppTheme.cardRadius
                            color: AppColors.canvas
                            border.color: AppColors.border
                            RowLayout {
                                id: row
                                anchors.fill: parent
                                anchors.margins: 8
                                spacing: 6
                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 2
                                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: tile.modelData.name; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground; elide: Text.ElideRight }
                                    Text { textFormat: Text.PlainText; text: Fmt.localiseDigits(tile.modelData.quantity.toFixed(0)) + " × " + Fmt.money(tile.modelData.unitPrice); font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                                }
                                ColumnLayout {
                                    spacing: 2
                                    Rectangle {
                                        Layout.alignment: Qt.AlignRight
                                        implicitWidth: kot.implicitWidth + 12
                                        implicitHeight: kot.implicitHeight + 4
                                        radius: 6
                                        color: Qt.rgba(tile.tone.r, tile.tone.g, tile.tone.b, 0.10)
                                        Text { textFormat: Text.PlainText; id: kot; anchors.centerIn: parent; text: ["pending", "preparing", "served"].indexOf(tile.modelData.kotStatus) >= 0 ? qsTr("ui_restaurant.kot_" + tile.modelData.kotStatus) : tile.modelData.kotStatus; font.pixelSize: AppTheme.smallSize; font.bold: true; color: AppTheme.readable(tile.tone, Qt.tint(AppColors.card, parent.color)) }
                                    }
                                    Text { textFormat: Text.PlainText; Layout.alignment: Qt.AlignRight; text: Fmt.money(tile.modelData.lineTotal); font.pixelSize: AppTheme.bodySize; font.bold: true; color: AppColors.foreground }
                                }
                                ToolButton {
                                    objectName: "voidItem"
                                    enabled: ctl.canOrder && !ctl.busy
                                    contentItem: MaterialIcon { name: "delete"; size: 20; color: AppColors.destructive }
                                    onClicked: page.askVoid(tile.modelData.id, tile.modelData.name)
                                }
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppColors.border }
                    RowLayout {
                        Layout.fillWidth: true
                        Text { Layout.fillWidth: true; text: qsTr("auto.total_1"); font.pixelSize: AppTheme.bodyLargeSize; color: AppColors.foreground }
                        Text { textFormat: Text.PlainText; objectName: "orderTotal"; text: Fmt.money(ctl.total); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
                    }
                    Button {
                        objectName: "settleButton"
                        Layout.fillWidth: true
                        implicitHeight: 48
                        highlighted: true
                        enabled: ctl.canSettle && !ctl.busy
                        text: qsTr("restaurant.settle.action")
                        font.bold: true
                        onClicked: ctl.openSettle()
                    }
                    Text {
                        objectName: "notSyncedHint"
                        Layout.fillWidth: true
                        visible: ctl.found && !ctl.synced
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: qsTr("restaurant.settle.error_not_synced")
                        font.pixelSize: AppTheme.captionSize
                        color: AppColors.mutedForeground
                    }
                }
            }
        }
    }

    VoidReasonSheet {
        id: voidSheet
        property int itemId: 0
        reasonKeys: ctl.voidReasonKeys
        onConfirmed: reason => ctl.voidItem(voidSheet.itemId, reason)
    }
    ModifierPickerSheet {
        id: picker
        property int productId: 0
        controller: pickerCtl
        onConfirmed: (selections, quantity) => ctl.addDish(picker.productId, selections, quantity)
    }
    SettleSheet {
        id: settleSheet
        controller: settleCtl
    }

    SnackBarHost { id: snack }
}
