// The stand-in's purchase documents: purchase orders and goods received notes pushed by
// devices. The server keeps them under its own names (its number, "subtotal",
// "totalAmount", …) and a note it takes raises the stock of the products it names, so
// that the next stock pull gives a device the figure its own note made, and lists the
// receipt in each product's stock ledger.
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

void renameKey(QJsonObject& o, const QString& from, const QString& to)
{
    if (o.contains(from))
        o.insert(to, o.take(from));
}

} // namespace

void SyncStandIn::mapPurchases()
{
    mapCollection("/purchasing/purchase-orders", "purchase_orders", "purchase_order_items", "purchase_order_id");
    // A note's lines stay inside its row: devices keep no lines of pulled notes.
    mapCollection("/purchasing/grn", "goods_received_notes");
    // A return is made online and reaches every device through the change log, so the
    // devices' payable counts it as the books do.
    mapCollection("/purchasing/returns", "purchase_returns");
}

std::optional<ScriptedResponse> SyncStandIn::handlePurchases(const RecordedRequest& request, const std::string& path)
{
    if (request.method != "POST" || (path != "/purchasing/purchase-orders" && path != "/purchasing/grn"))
        return std::nullopt;
    QJsonObject body = request.json().object();
    const std::string requestId = body.value(u"clientRequestId"_s).toString().toStdString();
    const bool repeat = !requestId.empty() && m_byRequestId.count(requestId);
    const QString number = QStringLiteral("%1-SRV-%2").arg(path == "/purchasing/grn" ? u"GRN"_s : u"PO"_s).arg(m_nextId);
    if (path == "/purchasing/purchase-orders") {
        body.insert(u"orderNumber"_s, number);
        renameKey(body, u"subTotal"_s, u"subtotal"_s);
        renameKey(body, u"grandTotal"_s, u"totalAmount"_s);
        renameKey(body, u"discount"_s, u"discountAmount"_s);
        renameKey(body, u"tax"_s, u"taxAmount"_s);
        QJsonArray items;
        for (const QJsonValue& v : body.value(u"items"_s).toArray()) {
            QJsonObject item = v.toObject();
            item.insert(u"total"_s, item.value(u"quantity"_s).toDouble() * item.value(u"unitPrice"_s).toDouble());
            items.append(item);
        }
        body.insert(u"items"_s, items);
        return handleLocked(request.method, path, body);
    }
    double total = 0;
    for (const QJsonValue& v : body.value(u"items"_s).toArray())
        total += v.toObject().value(u"quantityReceived"_s).toDouble() * v.toObject().value(u"unitCost"_s).toDouble();
    body.insert(u"grnNumber"_s, number);
    body.insert(u"status"_s, u"received"_s);
    body.insert(u"totalAmount"_s, total);
    body.insert(u"paidAmount"_s, 0);
    ScriptedResponse answer = handleLocked(request.method, path, body);
    if (repeat)
        return answer; // taken before: the stock rose then
    // A row of each product's ledger under the note's number as this server gives it: the
    // device that received the goods takes that number for its note and its own rows with
    // the pull, and so adopts these rows instead of listing them beside its own.
    bookLines(body.value(u"items"_s).toArray(), +1, u"quantityReceived"_s,
        StockRef{u"in"_s, u"grn"_s, number, body.value(u"receivedDate"_s).toString()});
    return answer;
}

} // namespace brovan::test
