import QtQuick
import Brovan

// The printable view of one local quotation (by its local id): the card alone, no
// payment lines, printed and shared as a picture of the card.
ReceiptScreen {
    property int quotationId: 0
    kind: "quotation"
    documentId: quotationId
}
