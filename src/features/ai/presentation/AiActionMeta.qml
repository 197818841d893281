import QtQuick
import QtQuick.Controls.Material
import Brovan

// The icon, colour and label of one of the assistant's write actions, by its tool name:
// the overlay's confirm card and the activity list show them alike. Any other name is
// the robot in `fallbackColor` (the overlay: primary; the activity list: muted).
QtObject {
    property string type: ""
    property color fallbackColor: AppColors.primary
    readonly property string icon: type === "create_sale" ? "point_of_sale"
                                 : type === "post_expense" ? "receipt_long"
                                 : type === "post_customer_collection" ? "payments"
                                 : type === "adjust_stock" ? "inventory_2" : "smart_toy"
    readonly property color color: type === "create_sale" ? Material.color(Material.Green)
                                 : type === "post_expense" ? Material.color(Material.Orange)
                                 : type === "post_customer_collection" ? AppColors.primary
                                 : type === "adjust_stock" ? Material.color(Material.Teal) : fallbackColor
    readonly property string label: type === "create_sale" ? qsTr("auto.sale")
                                  : type === "post_expense" ? qsTr("auto.expense")
                                  : type === "post_customer_collection" ? qsTr("auto.collection")
                                  : type === "adjust_stock" ? qsTr("auto.stock") : "AI"
}
