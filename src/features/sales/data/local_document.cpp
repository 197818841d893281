/*
 * Builds one JSON body from a document's header and lines, looking up the server ids of its party
 * and products through the given connection.
 */
#include "features/sales/data/local_document.h"

#include "core/sync/local_row_queue.h"
#include "features/sales/data/invoice_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject LocalDocumentPayload::toJson(DbConnection& c) const
{
    QJsonObject p = serverIdPayload(remoteId);
    putServerId(p, u"contactId"_s, SyncHelpers::customerRemoteId(c, partyId));
    // The text is wall time with milliseconds and no offset, such as 2025-01-31T23:30:00.000.
    p.insert(dateKey, InvoiceRepository::invoiceDateText(date));
    if (secondDate)
        p.insert(secondDateKey, InvoiceRepository::invoiceDateText(*secondDate));
    if (notes)
        p.insert(u"notes"_s, *notes);
    QJsonArray items;
    // A line carries no discount or VAT rate; both go only as the document's totals below.
    for (const Line& l : lines) {
        QJsonObject item;
        putServerId(item, u"productId"_s, SyncHelpers::productRemoteId(c, l.productId));
        item.insert(u"description"_s, l.name);
        item.insert(u"quantity"_s, l.quantity);
        item.insert(u"unitPrice"_s, l.unitPrice);
        items.append(item);
    }
    p.insert(u"items"_s, items);
    // The invoice payload spells these keys differently ("subtotal", "discountAmount",
    // "taxAmount", "totalAmount"), so the two are not interchangeable.
    p.insert(u"subTotal"_s, subTotal);
    p.insert(u"discount"_s, discount);
    p.insert(u"tax"_s, tax);
    p.insert(u"grandTotal"_s, grandTotal);
    p.insert(u"status"_s, status);
    return p;
}

} // namespace brovan
