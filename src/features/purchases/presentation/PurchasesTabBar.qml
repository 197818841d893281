import QtQuick
import Brovan

// The strip of purchase areas above the purchase forms; the current one is underlined.
// The tabs carry no action.
SalesTabBar {
    current: "purchases"
    areas: [
        { key: "purchases", label: qsTr("auto.purchases"), icon: "shopping_bag" },
        { key: "purchase_orders", label: qsTr("auto.purchase_orders"), icon: "assignment" },
        { key: "grn", label: qsTr("auto.grn"), icon: "inventory_2" },
        { key: "purchase_returns", label: qsTr("auto.purchase_returns"), icon: "undo" }
    ]
}
