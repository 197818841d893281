#include "features/sales/data/local_document.h"

#include "features/sales/data/invoice_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject LocalDocumentPayload::toJson(DbConnection& c) const
{
    QJsonObject p;
    if (remoteId && !remoteId->isEmpty())
        p.insert(u"remoteId"_s, *remoteId);
    const auto contact = SyncHelpers::customerRemoteId(c, partyId);
    if (contact && !contact->isEmpty())
        p.insert(u"contactId"_s, *contact);
    p.insert(dateKey, InvoiceRepository::invoiceDateText(date));
    if (secondDate)
        p.insert(secondDateKey, InvoiceRepository::invoiceDateText(*secondDate));
    if (notes)
        p.insert(u"notes"_s, *notes);
    QJsonArray items;
    for (const Line& l : lines) {
        QJsonObject item;
        const auto product = SyncHelpers::productRemoteId(c, l.productId);
        if (product && !product->isEmpty())
            item.insert(u"productId"_s, *product);
        item.insert(u"description"_s, l.name);
        item.insert(u"quantity"_s, l.quantity);
        item.insert(u"unitPrice"_s, l.unitPrice);
        items.append(item);
    }
    p.insert(u"items"_s, items);
    p.insert(u"subTotal"_s, subTotal);
    p.insert(u"discount"_s, discount);
    p.insert(u"tax"_s, tax);
    p.insert(u"grandTotal"_s, grandTotal);
    p.insert(u"status"_s, status);
    return p;
}

} // namespace brovan
