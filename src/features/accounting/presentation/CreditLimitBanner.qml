import QtQuick
import Brovan

// The warning of a sale that takes its customer past the credit limit. Give it the
// chosen customer (a party row) and the sale's amount; it is empty (no height) unless
// the customer's due plus the amount exceeds the limit, and follows the dues while shown.
// It wears the sale form's shared banner, in the warning colour.
Item {
    id: root
    property var customer: null
    property real amount: 0
    readonly property bool shown: check.shown
    implicitWidth: 480
    implicitHeight: check.shown ? box.implicitHeight : 0
    visible: check.shown

    CreditLimitBannerController {
        id: check
        customer: root.customer || ({})
        amount: root.amount
    }

    SaleBanner {
        id: box
        objectName: "creditLimitText"
        width: root.width
        tone: AppColors.warning
        text: check.text
    }
}
