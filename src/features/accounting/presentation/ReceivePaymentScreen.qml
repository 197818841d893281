import QtQuick
import Brovan

// Money received from a customer.
PaymentForm {
    objectName: "receivePaymentScreen"
    kind: "customer"
}
