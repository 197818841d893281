#include "features/sales/data/sales_order_models.h"

#include "core/network/json_read.h"
#include "core/network/strict_json_reads.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QString requiredOrderId(const QJsonObject& o, const QString& what)
{
    const QJsonValue id = o.value(u"id"_s);
    if (!id.isString())
        throw JsonFormatError(what + u" without a text \"id\""_s);
    return id.toString();
}

// A record of the orders' answers: its text "id" (`what` names the record when it has
// none), then `members` in the order given.
template <typename Reads, typename T>
T orderRecord(const QJsonObject& o, const QString& what, JsonMembers<Reads, T> members)
{
    T record;
    record.id = requiredOrderId(o, what);
    readJsonMembers<Reads>(o, record, members);
    return record;
}

// A delivery note's members: as the strict reads do, and its count of lines as the whole
// part of a number (another kind fails).
struct DeliveryNoteReads : StrictJsonReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, qint64, std::optional<QDateTime>>;
    using StrictJsonReads::read;
    static qint64 read(const QJsonObject& o, const QString& key, qint64)
    {
        return JsonRead::integerPart(o.value(key), u"a delivery note's "_s + key);
    }
};

} // namespace

SalesOrderLineModel SalesOrderLineModel::fromJson(const QJsonObject& o)
{
    auto m = orderRecord<StrictJsonReads, SalesOrderLineModel>(o, u"a sales order line"_s,
        {{u"description", &SalesOrderLineModel::description}, {u"quantity", &SalesOrderLineModel::quantity},
            {u"deliveredQuantity", &SalesOrderLineModel::deliveredQuantity}});
    // Read so that a wrong kind fails the same way the server's other answers do.
    JsonRead::textOrNone(o, u"productId"_s);
    return m;
}

SalesOrderModel SalesOrderModel::fromJson(const QJsonObject& o)
{
    // In the answer's order, the contact's id checked where it stands, so that the first
    // malformed member is the one named.
    auto m = orderRecord<StrictJsonReads, SalesOrderModel>(o, u"a sales order"_s,
        {{u"orderNumber", &SalesOrderModel::orderNumber}, {u"contactName", &SalesOrderModel::contactName},
            {u"contactPhone", &SalesOrderModel::contactPhone}});
    JsonRead::textOrNone(o, u"contactId"_s);
    readJsonMembers<StrictJsonReads>(o, m,
        {{u"orderDate", &SalesOrderModel::orderDate}, {u"status", &SalesOrderModel::status},
            {u"fulfillmentStatus", &SalesOrderModel::fulfillmentStatus}, {u"totalAmount", &SalesOrderModel::totalAmount}});
    for (const QJsonValue& line : JsonRead::listOrEmpty(o.value(u"items"_s), u"the order's items"_s)) {
        if (!line.isObject())
            throw JsonFormatError(u"a sales order line that is not an object"_s);
        m.items.append(SalesOrderLineModel::fromJson(line.toObject()));
    }
    return m;
}

DeliveryNoteModel DeliveryNoteModel::fromJson(const QJsonObject& o)
{
    return orderRecord<DeliveryNoteReads, DeliveryNoteModel>(o, u"a delivery note"_s,
        {{u"deliveryNumber", &DeliveryNoteModel::deliveryNumber}, {u"orderNumber", &DeliveryNoteModel::orderNumber},
            {u"contactName", &DeliveryNoteModel::contactName}, {u"deliveryDate", &DeliveryNoteModel::deliveryDate},
            {u"itemCount", &DeliveryNoteModel::itemCount}, {u"totalQty", &DeliveryNoteModel::totalQty},
            {u"reversalOfId", &DeliveryNoteModel::reversalOfId}, {u"reversedAt", &DeliveryNoteModel::reversedAt}});
}

} // namespace brovan
