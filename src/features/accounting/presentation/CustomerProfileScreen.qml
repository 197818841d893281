import QtQuick
import Brovan

// The page of one customer, opened with its contact row (`contact`).
PartyProfilePage {
    objectName: "customerProfileScreen"
    kind: "customer"
}
