import QtQuick
import Brovan

// The printable view of one local purchase (by its local id): the supplier as the party,
// printed and shared as an A4 document of what the card shows, and the purchase's attachments under it
// once the purchase has its server id (followed live, so a sync while the view is open
// makes them usable).
ReceiptScreen {
    property int purchaseId: 0
    kind: "purchase"
    documentId: purchaseId
    attachmentsEntityType: "goods_received_note"
    attachmentsPermissions: ["purchasing.purchase.update"]
}
