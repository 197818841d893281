import QtQuick
import Brovan

// A new sales order, written on this device and queued for the server.
DocumentFormPage {
    ctl: SalesOrderFormController {}
    quotation: false
    backText: qsTr("auto.sales_orders")
    titleText: qsTr("auto.new_sales_order")
    placeholderText: qsTr("auto.walk_in_customer")
    linesTitle: qsTr("auto.product")
    addText: qsTr("auto.add_product")
    emptyText: qsTr("auto.no_product_press_add")
    subtotalText: qsTr("auto.sub_total")
    saveText: qsTr("auto.save_order")
    unitPriceLabel: qsTr("auto.unit_price_taka")
    cancelText: qsTr("auto.cancel")
    confirmText: qsTr("auto.add")
}
