import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The server's sales orders with a search and a status filter; each row's menu moves
// its order along: confirm a draft, record a delivery, turn it into an invoice. Online
// only: every action is a server call and the list is fetched again after it.
Page {
    id: page
    background: Rectangle { color: AppColors.canvas }
    property bool newOrderOpen: false
    property var lastDialog: null // the dialog on show, if any

    SalesOrderListController {
        id: ctl
        onNotice: (text, kind) => snack.show(text, kind)
        onDeliveryDialogRequested: (order) => page.openDialog(deliveryDialog, { order: order })
        onInvoiceDialogRequested: (order) => page.openDialog(invoiceDialog, { order: order })
    }

    // One dialog made afresh for each opening, dropped once closed.
    function openDialog(component, properties) {
        const d = component.createObject(page, properties)
        page.lastDialog = d
        if (d.notice)
            d.notice.connect((text, kind) => snack.show(text, kind))
        d.finished.connect((value) => {
            if (component === deliveryDialog)
                ctl.deliveryDialogClosed(value)
            else
                ctl.invoiceDialogClosed(value)
            if (page.lastDialog === d)
                page.lastDialog = null
            d.destroy()
        })
        d.open()
        return d
    }
    function openNewOrder() {
        const spec = AppMenu.resolveType("CreateSalesOrderScreen", "নতুন বিক্রয় অর্ডার", "New Sales Order", {})
        if (page.StackView.view) {
            page.newOrderOpen = true
            page.StackView.view.push(spec.url, spec.properties)
        }
    }
    StackView.onActivated: {
        if (page.newOrderOpen) {
            page.newOrderOpen = false
            ctl.newOrderClosed()
        }
    }

    Component { id: deliveryDialog; CreateDeliveryNoteDialog { } }
    Component { id: invoiceDialog; InvoiceFromOrderDialog { } }

    header: Rectangle {
        implicitHeight: 64
        color: AppColors.background
        ColumnLayout {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 24
            spacing: 2
            Text {
                text: qsTr("auto.sales_order")
                font.pixelSize: AppTheme.titleLargeSize
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                text: qsTr("auto.sales_order_subtitle")
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: ctl.loading
        running: visible
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: !ctl.loading && ctl.loadError.length > 0
        spacing: 12
        Text {
            textFormat: Text.PlainText
            objectName: "loadError"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.fill(qsTr("auto.failed_to_load_orders"), { reason: ctl.loadError })
            font.pixelSize: AppTheme.bodySize
            color: AppColors.destructive
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("auto.try_again")
            onClicked: ctl.retry()
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        visible: ctl.hasList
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
                y: 20
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Item { Layout.fillWidth: true }
                    PermissionGate {
                        permission: "sales.order.create"
                        Button {
                            objectName: "newOrder"
                            highlighted: true
                            text: qsTr("auto.new_so")
                            onClicked: page.openNewOrder()
                        }
                    }
                }

                AppCard {
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    RowLayout {
                        width: parent.width
                        spacing: 12
                        TextField {
                            maximumLength: TextLimits.search
                            font.pixelSize: AppTheme.fieldSize
                            id: search
                            objectName: "orderSearch"
                            Layout.preferredWidth: 260
                            placeholderText: qsTr("auto.so_number_customer")
                            leftPadding: 34
                            text: ctl.searchQuery
                            onTextEdited: ctl.searchQuery = text
                            MaterialIcon {
                                name: "search"
                                size: 18
                                color: AppColors.mutedForeground
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                        ColumnLayout {
                            spacing: 0
                            Text {
                                text: qsTr("auto.status")
                                font.pixelSize: AppTheme.captionSize
                                color: AppColors.mutedForeground
                            }
                            ComboBox {
                                font.pixelSize: AppTheme.fieldSize
                                id: statusMenu
                                objectName: "statusFilter"
                                Layout.preferredWidth: 170
                                model: ctl.statusOptions
                                textRole: "label"
                                valueRole: "code"
                                currentIndex: Math.max(0, ctl.statusOptions.findIndex((o) => o.code === ctl.statusFilter))
                                onActivated: ctl.statusFilter = currentValue
                            }
                        }
                        Button {
                            objectName: "resetFilters"
                            flat: true
                            text: qsTr("auto.reset")
                            onClicked: ctl.reset()
                        }
                        Item { Layout.fillWidth: true }
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    objectName: "countLine"
                    Layout.leftMargin: 24
                    text: I18n.fill(qsTr("auto.count_of_total"), { count: Fmt.count(ctl.listedCount), total: Fmt.count(ctl.totalCount) })
                    font.pixelSize: AppTheme.smallSize
                    color: AppColors.mutedForeground
                }

                LedgerTable {
                    id: table
                    objectName: "ordersTable"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    boundedHeight: false
                    rowCount: ctl.listedCount
                    emptyText: ctl.totalCount === 0 ? qsTr("auto.no_sales_order") : qsTr("auto.no_order_in_filter")
                    emptyIcon: ctl.totalCount === 0 ? "assignment" : "search_off"
                    columns: [
                        { label: qsTr("auto.so_number"), flex: 2 },
                        { label: qsTr("auto.customer"), flex: 3 },
                        { label: qsTr("auto.date"), flex: 2 },
                        { label: qsTr("auto.status"), flex: 2, align: "center" },
                        { label: qsTr("auto.delivery"), flex: 2, align: "center" },
                        { label: qsTr("auto.total"), flex: 2, align: "right" },
                        { label: qsTr("auto.action"), width: 96, align: "center" }
                    ]
                    cellDelegate: Component {
                        Item {
                            id: cell
                            readonly property var row: parent && parent.rowIndex >= 0 && parent.rowIndex < ctl.rows.length ? ctl.rows[parent.rowIndex] : ({})
                            readonly property int column: parent ? parent.columnIndex : 0
                            implicitHeight: Math.max(36, loader.implicitHeight)
                            Loader {
                                id: loader
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                sourceComponent: cell.column === 1 ? customerCell
                                    : cell.column === 3 || cell.column === 4 ? pillCell
                                    : cell.column === 6 ? actionCell : textCell
                            }
                            Component {
                                id: textCell
                                Text {
                                    textFormat: Text.PlainText
                                    text: cell.column === 0 ? (cell.row.orderNumber || "")
                                        : cell.column === 2 ? (cell.row.date || "") : (cell.row.total || "")
                                    horizontalAlignment: cell.column === 5 ? Text.AlignRight : Text.AlignLeft
                                    font.family: cell.column === 0 ? "monospace" : Qt.application.font.family
                                    font.pixelSize: cell.column === 0 ? AppTheme.smallSize : AppTheme.bodySize
                                    font.bold: cell.column === 5
                                    // The number in small type: the muted shade that reads on a row.
                                    color: cell.column === 0 ? table.mutedText : AppColors.foreground
                                    elide: Text.ElideRight
                                }
                            }
                            Component {
                                id: customerCell
                                ColumnLayout {
                                    spacing: 0
                                    Text {
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                        text: cell.row.customer || ""
                                        font.pixelSize: AppTheme.bodySize
                                        font.bold: true
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: AppColors.foreground
                                    }
                                    Text {
                                        textFormat: Text.PlainText
                                        visible: (cell.row.phone || "").length > 0
                                        text: cell.row.phone || ""
                                        font.pixelSize: AppTheme.captionSize
                                        color: table.mutedText
                                    }
                                }
                            }
                            Component {
                                id: pillCell
                                Item {
                                    implicitHeight: pill.implicitHeight
                                    OrderPill {
                                        id: pill
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        label: cell.column === 3 ? (cell.row.statusLabel || "") : (cell.row.fulfillmentLabel || "")
                                        toneName: cell.column === 3 ? (cell.row.statusTone || "muted") : (cell.row.fulfillmentTone || "warning")
                                    }
                                }
                            }
                            Component {
                                id: actionCell
                                Item {
                                    implicitHeight: 32
                                    BusyIndicator {
                                        anchors.centerIn: parent
                                        width: 16
                                        height: 16
                                        visible: cell.row.busy === true
                                        running: visible
                                    }
                                    ToolButton {
                                        objectName: "orderMenu_" + (cell.row.id || "")
                                        anchors.centerIn: parent
                                        visible: cell.row.busy !== true && (cell.row.actions || []).length > 0
                                        contentItem: MaterialIcon { name: "more_vert"; size: 18; color: AppColors.foreground }
                                        // The menu acts on the order its row showed when it
                                        // opened: a list read again meanwhile may put another
                                        // order on this row.
                                        onClicked: {
                                            menu.order = cell.row
                                            menu.open()
                                        }
                                        Menu {
                                            font.pixelSize: AppTheme.fieldSize
                                            id: menu
                                            objectName: "orderActionsMenu"
                                            property var order: ({})
                                            y: parent.height
                                            Repeater {
                                                model: menu.order.actions || []
                                                MenuItem {
                                                    required property string modelData
                                                    text: modelData === "confirm" ? qsTr("auto.confirm")
                                                        : modelData === "delivery" ? qsTr("auto.delivery") : qsTr("auto.invoice")
                                                    // Toned, and shaded to be read on the menu.
                                                    Material.foreground: modelData === "delivery" ? AppTheme.readable(AppColors.success, AppColors.card)
                                                        : modelData === "invoice" ? AppTheme.readable(AppTheme.tonePurple, AppColors.card) : AppColors.foreground
                                                    onTriggered: modelData === "confirm" ? ctl.confirmOrder(menu.order.id)
                                                        : modelData === "delivery" ? ctl.openDelivery(menu.order.id) : ctl.openInvoice(menu.order.id)
                                                }
                                            }
                                        }
                                    }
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
