import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The manufacturer's production orders by status, the count of bills of materials, and
// completing an open order (for those allowed to). All of it is the server's.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }

    ManufacturingHubController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
    }

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Text { Layout.fillWidth: true; text: qsTr("auto.manufacturing"); font.pixelSize: AppTheme.titleSize; font.bold: true; color: AppColors.foreground }
            RefreshAction { refresh: () => ctl.reload() }
        }
    }

    ContentWidth {
        anchors.fill: parent
        anchors.margins: 24
        maxWidth: 1400
        ColumnLayout {
            anchors.fill: parent
            spacing: 14
            Rectangle {
                objectName: "bomBox"
                Layout.fillWidth: true
                visible: ctl.bomCount >= 0
                implicitHeight: 44
                radius: 10
                color: Qt.alpha(AppColors.primary, 0.08)
                border.color: Qt.alpha(AppColors.primary, 0.25)
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    spacing: 10
                    MaterialIcon { name: "account_tree"; size: 20; color: AppColors.primary }
                    Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: I18n.fill(qsTr("auto.bom_count_hint"), { count: Fmt.count(Math.max(0, ctl.bomCount)) }); font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                }
            }
            Flickable {
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                contentWidth: chips.implicitWidth
                clip: true
                flickableDirection: Flickable.HorizontalFlick
                Row {
                    id: chips
                    spacing: 8
                    Button { checkable: true; checked: ctl.filter === ""; text: qsTr("auto.all"); onClicked: { ctl.filter = ""; checked = true } }
                    Repeater {
                        model: ctl.statuses
                        Button {
                            required property var modelData
                            checkable: true
                            checked: ctl.filter === modelData.code
                            text: qsTr(modelData.labelKey)
                            onClicked: { ctl.filter = modelData.code; checked = true }
                        }
                    }
                }
            }
            BusyIndicator { Layout.alignment: Qt.AlignHCenter; visible: ctl.loading; running: visible }
            Text {
                textFormat: Text.PlainText
                objectName: "ordersError"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length > 0
                text: ctl.loadError
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            Text {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.loadError.length === 0 && ctl.orders.length === 0
                text: qsTr("auto.no_manufacturing_order_found")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: AppTheme.bodySize
                color: AppColors.mutedForeground
            }
            GridView {
                id: grid
                objectName: "orderGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !ctl.loading && ctl.orders.length > 0
                clip: true
                readonly property int columns: Math.max(1, Math.ceil(width / 352))
                cellWidth: width / columns
                cellHeight: Math.min(340, cellWidth - 12) / 2.1 + 12
                model: ctl.orders
                ScrollBar.vertical: DesktopScrollBar {}
                delegate: Item {
                    id: cell
                    required property var modelData
                    width: grid.cellWidth
                    height: grid.cellHeight
                    AppCard {
                        x: 6; y: 6
                        width: Math.min(340, parent.width - 12)
                        height: parent.height - 12
                        padding: 14
                        ColumnLayout {
                            anchors.fill: parent
                            spacing: 4
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: cell.modelData.title; elide: Text.ElideRight; font.bold: true; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
                            Text { textFormat: Text.PlainText; Layout.fillWidth: true; text: cell.modelData.meta; elide: Text.ElideRight; font.pixelSize: AppTheme.captionSize; color: AppColors.mutedForeground }
                            Item { Layout.fillHeight: true }
                            Button {
                                objectName: "completeOrder"
                                Layout.alignment: Qt.AlignRight
                                visible: cell.modelData.completable && ctl.canComplete
                                enabled: !ctl.busy
                                highlighted: true
                                // Material draws a highlighted button in its accent; the palette is not read.
                                Material.accent: AppTheme.readable(AppColors.success, "white")
                                font.pixelSize: AppTheme.captionSize
                                text: qsTr("auto.complete_check")
                                onClicked: { confirm.order = cell.modelData; confirm.open() }
                            }
                        }
                    }
                }
            }
        }
    }

    TitledDialog {
        id: confirm
        objectName: "completeConfirm"
        property var order: ({})
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 460
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: I18n.fill(qsTr("auto.confirm_complete_order"), { orderNumber: order.orderNumber || "" })
        Text { width: 400; text: qsTr("auto.complete_order_stock_gl_notice"); wrapMode: Text.Wrap; font.pixelSize: AppTheme.bodySize; color: AppColors.foreground }
        footer: DialogButtonBox {
            Button { text: qsTr("auto.cancel"); flat: true; onClicked: confirm.close() }
            Button {
                objectName: "confirmComplete"
                text: qsTr("auto.complete_action")
                highlighted: true
                onClicked: { confirm.close(); ctl.complete(confirm.order.id) }
            }
        }
    }

    SnackBarHost { id: snack }
}
