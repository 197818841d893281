import QtQuick
import Brovan

// The printable view of one local sales invoice (by its local id): the A4 invoice for
// print and share, Mushak 6.3 and the mobile-banking collection once it has synced,
// and its attachments under the card.
ReceiptScreen {
    property int invoiceId: 0
    kind: "invoice"
    documentId: invoiceId
    attachmentsEntityType: "invoice"
    attachmentsPermissions: ["sales.invoice.create", "accounting.invoice.create"]
}
