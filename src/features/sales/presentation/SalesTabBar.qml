import QtQuick
import QtQuick.Controls
import Brovan

// The strip of sales areas above the sale form; the current one is underlined. The
// tabs carry no action. The purchase forms give their own `areas`.
Rectangle {
    id: root
    property string current: "invoices"
    implicitHeight: 44
    color: AppColors.canvas
    property var areas: [
        { key: "invoices", label: qsTr("auto.invoices"), icon: "receipt_long" },
        { key: "fast_billing", label: qsTr("auto.fast_billing"), icon: "bolt" },
        { key: "quotations", label: qsTr("auto.quotations"), icon: "description" },
        { key: "sales_orders", label: qsTr("auto.sales_orders"), icon: "shopping_cart" },
        { key: "deliveries", label: qsTr("auto.deliveries"), icon: "local_shipping" },
        { key: "sales_report", label: qsTr("auto.sales_report"), icon: "trending_up" },
        { key: "pending_delivery", label: qsTr("auto.pending_delivery"), icon: "schedule" },
        { key: "by_salesperson", label: qsTr("auto.by_salesperson"), icon: "person" },
        { key: "targets", label: qsTr("auto.targets"), icon: "track_changes" },
        { key: "promotions", label: qsTr("auto.promotions"), icon: "card_giftcard" }
    ]
    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        clip: true
        spacing: 4
        model: root.areas
        boundsBehavior: Flickable.StopAtBounds
        delegate: Item {
            required property var modelData
            readonly property bool active: modelData.key === root.current
            width: tab.implicitWidth + 24
            height: root.height
            Row {
                id: tab
                anchors.centerIn: parent
                spacing: 6
                MaterialIcon { name: modelData.icon; size: 16; color: active ? AppColors.primary : AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    textFormat: Text.PlainText
                    text: modelData.label
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: AppTheme.bodySize
                    font.weight: active ? Font.Bold : Font.Medium
                    color: active ? AppColors.primary : AppColors.mutedForeground
                }
            }
            Rectangle { visible: active; anchors.bottom: parent.bottom; width: parent.width; height: 2; color: AppColors.primary }
        }
    }
}
