import QtQuick
import Brovan

// Colour and icon of each online-order status, colour of each payment status (one per
// screen: `EcommerceStyle { id: style }`).
QtObject {
    function statusColor(code) {
        switch (code) {
        case "pending": return AppColors.warning
        case "confirmed": return AppColors.primary
        case "processing": return AppColors.primary
        case "shipped": return AppColors.gold
        case "delivered": return AppColors.success
        case "cancelled": return AppColors.destructive
        default: return AppColors.mutedForeground
        }
    }
    function statusIcon(code) {
        switch (code) {
        case "pending": return "hourglass_empty"
        case "confirmed": return "check_circle_outline"
        case "processing": return "inventory_2"
        case "shipped": return "local_shipping"
        case "delivered": return "task_alt"
        case "cancelled": return "cancel"
        default: return "receipt_long"
        }
    }
    function paymentColor(code) {
        return code === "paid" ? AppColors.success : code === "refunded" ? AppColors.destructive : AppColors.warning
    }
}
