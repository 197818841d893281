/*
 * Creates and edits purchases on the server and looks up what a supplier was last paid per
 * product. Static functions build the request bodies and read the unwrapped answers, and the
 * coroutines join them to the client. createPurchase builds a body and hands it to sendPurchase,
 * which a caller holding a finished body can use directly. For an edit, editBody compares the
 * stored body with the new one and gives the changes that updatePurchase sends.
 */
#include "features/purchases/data/purchase_online_repository.h"

#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "features/sales/data/line_json.h"

#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A number that is not finite goes out as 0: JSON has no such number.
double purchaseFinite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

} // namespace

QJsonObject PurchaseLineItem::toJson() const
{
    QJsonObject o;
    // An empty id is treated like an unknown one, so the server does not get "" as a product.
    if (productId && !productId->isEmpty())
        o.insert(u"productId"_s, *productId);
    o.insert(u"quantity"_s, purchaseFinite(quantity));
    o.insert(u"unitCost"_s, purchaseFinite(unitCost));
    if (vatRate > 0)
        o.insert(u"vatRate"_s, vatRate);
    return o;
}

QJsonObject PurchaseOnlineRepository::purchaseBody(const PurchaseRequest& r)
{
    QJsonObject o;
    if (r.contactId && !r.contactId->isEmpty())
        o.insert(u"contactId"_s, *r.contactId);
    o.insert(u"purchaseDate"_s, r.purchaseDate);
    o.insert(u"discount"_s, purchaseFinite(r.discount));
    o.insert(u"paidAmount"_s, purchaseFinite(r.paidAmount));
    o.insert(u"paymentMethod"_s, r.paymentMethod);
    // An empty note leaves no member at all, and editBody counts on that: it reads a missing
    // "notes" in the new body as a cleared note.
    if (!r.notes.isEmpty())
        o.insert(u"notes"_s, r.notes);
    o.insert(u"items"_s, jsonListOf(r.items));
    if (!r.clientRequestId.isEmpty())
        o.insert(u"clientRequestId"_s, r.clientRequestId);
    return o;
}

PurchaseModel PurchaseOnlineRepository::purchaseFrom(const QJsonValue& v)
{
    const QJsonObject o = JsonRead::object(v, u"the purchase"_s);
    const QJsonValue id = o.value(u"id"_s);
    // Only a text id is accepted: a numeric one throws as well, instead of being converted.
    if (!id.isString())
        throw JsonFormatError(u"the purchase has no text \"id\""_s);
    PurchaseModel m;
    m.id = id.toString();
    const QJsonValue contact = o.value(u"contact"_s);
    if (contact.isObject())
        m.supplierName = JsonRead::textOrNone(contact.toObject(), u"name"_s);
    // "grandTotal" wins whenever it is present, even as 0; "totalAmount" stands in only when it is
    // null or missing. PurchaseBill::fromJson prefers them the other way round.
    const QJsonValue grand = o.value(u"grandTotal"_s);
    m.grandTotal = JsonRead::number(grand.isNull() || grand.isUndefined() ? o.value(u"totalAmount"_s) : grand);
    m.paidAmount = JsonRead::number(o.value(u"paidAmount"_s));
    const QJsonValue received = o.value(u"receivedDate"_s);
    // Without a date the field stays unset. Any other value is made text first, so the date reader
    // is handed a string whatever type the server sent.
    if (!received.isNull() && !received.isUndefined())
        m.receivedDate = JsonRead::isoDate(QJsonValue(JsonRead::textForm(received)));
    return m;
}

QHash<QString, LastCost> PurchaseOnlineRepository::lastCostsFrom(const QJsonValue& unwrapped)
{
    QJsonValue v = unwrapped;
    // Takes off one more "data" layer if there is one, so {"p1": {...}} and {"data": {"p1":
    // {...}}} give the same map.
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        v = v.toObject().value(u"data"_s);
    QHash<QString, LastCost> out;
    // A payload that is not an object means no known costs and gives an empty map, whereas a
    // single entry of the wrong shape below fails the whole read.
    if (!v.isObject())
        return out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!it.value().isObject())
            throw JsonFormatError(u"the last cost of a product is not an object"_s);
        const QJsonObject e = it.value().toObject();
        out.insert(it.key(), LastCost{JsonRead::number(e.value(u"unitCost"_s)), JsonRead::text(e, u"date"_s),
                                 JsonRead::text(e, u"grnNo"_s)});
    }
    return out;
}

QCoro::Task<PurchaseModel> PurchaseOnlineRepository::createPurchase(PurchaseRequest request) const
{
    // Callers that may have to repeat a send should keep the request's clientRequestId unchanged,
    // since the body is built anew from the request here.
    return sendPurchase(purchaseBody(request));
}

QCoro::Task<PurchaseModel> PurchaseOnlineRepository::sendPurchase(QJsonObject body) const
{
    const ApiResponse r = co_await m_api->postData(u"/purchasing/purchases"_s, body);
    co_return purchaseFrom(ApiClient::unwrap(r));
}

QCoro::Task<void> PurchaseOnlineRepository::updatePurchase(QString purchaseId, QJsonObject changes) const
{
    // A blank id would leave the path without a purchase to name. As this is a coroutine, the
    // exception reaches the caller when the task is awaited.
    if (purchaseId.trimmed().isEmpty())
        throw std::invalid_argument("an empty id cannot name a stored purchase");
    co_await m_api->patchData(u"/purchasing/purchases/"_s + pathSegment(purchaseId), changes);
}

QJsonObject PurchaseOnlineRepository::editBody(const QJsonObject& sent, const QJsonObject& now)
{
    QJsonObject changes;
    // Only these members are compared, so a difference in any other one is dropped silently. If
    // "paidAmount" goes from 100 to 150 and the rest is equal, the result is {"paidAmount": 150}.
    for (const QString& key : {u"purchaseDate"_s, u"paidAmount"_s, u"paymentMethod"_s, u"notes"_s}) {
        const QJsonValue before = sent.value(key);
        // A member missing from the new body is read as "", which is how a cleared note reaches
        // the server.
        const QJsonValue after = now.contains(key) ? now.value(key) : QJsonValue(QString());
        // Without the exception for notes, a purchase that had no note and still has none would
        // send "notes": "" with every edit, because undefined differs from "".
        if (before != after && !(key == u"notes"_s && before.isUndefined() && after == QJsonValue(QString())))
            changes.insert(key, after);
    }
    return changes;
}

QCoro::Task<QHash<QString, LastCost>> PurchaseOnlineRepository::fetchLastCosts(QString contactId, QStringList productIds) const
{
    if (productIds.isEmpty())
        co_return {};
    // Each id encoded on its own, so the commas between them stay the separators.
    QStringList encoded;
    // An id "a,b" becomes "a%2Cb", so joined with "c" it reads "a%2Cb,c" and still splits into two
    // ids.
    for (const QString& id : productIds)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(id));
    QUrlQuery q;
    q.addQueryItem(u"contactId"_s, QString::fromLatin1(QUrl::toPercentEncoding(contactId)));
    q.addQueryItem(u"productIds"_s, encoded.join(u','));
    co_return lastCostsFrom(ApiClient::unwrap(co_await m_api->getData(u"/purchasing/purchases/last-cost"_s, q)));
}

// Returned by value: the object holds just a pointer to the client, so every copy works on the
// same one.
PurchaseOnlineRepository purchaseOnlineRepositoryProvider()
{
    return PurchaseOnlineRepository(ApiClient::instance());
}

} // namespace brovan
