import QtQuick
import Brovan

// The printable view of one local quotation (by its local id): the card alone, no
// payment lines, printed and shared as an A4 document of what the card shows.
ReceiptScreen {
    property int quotationId: 0
    kind: "quotation"
    documentId: quotationId
}
