import QtQuick
import Brovan

// Money paid to a supplier.
PaymentForm {
    objectName: "supplierPaymentScreen"
    kind: "supplier"
}
