import QtQuick
import Brovan

// The page of one supplier, opened with its contact row (`contact`).
PartyProfilePage {
    objectName: "supplierProfileScreen"
    kind: "supplier"
}
