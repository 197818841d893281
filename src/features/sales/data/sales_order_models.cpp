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

} // namespace

SalesOrderLineModel SalesOrderLineModel::fromJson(const QJsonObject& o)
{
    SalesOrderLineModel m;
    m.id = requiredOrderId(o, u"a sales order line"_s);
    m.description = JsonRead::text(o, u"description"_s);
    m.quantity = JsonRead::number(o.value(u"quantity"_s));
    m.deliveredQuantity = JsonRead::number(o.value(u"deliveredQuantity"_s));
    // Read so that a wrong kind fails the same way the server's other answers do.
    JsonRead::textOrNone(o, u"productId"_s);
    return m;
}

SalesOrderModel SalesOrderModel::fromJson(const QJsonObject& o)
{
    SalesOrderModel m;
    m.id = requiredOrderId(o, u"a sales order"_s);
    readJsonMembers<StrictJsonReads>(o, m,
        {{u"orderNumber", &SalesOrderModel::orderNumber}, {u"contactName", &SalesOrderModel::contactName},
            {u"contactPhone", &SalesOrderModel::contactPhone}});
    JsonRead::textOrNone(o, u"contactId"_s);
    // The status and the fulfilment keep the record's defaults when absent.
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
    DeliveryNoteModel m;
    m.id = requiredOrderId(o, u"a delivery note"_s);
    readJsonMembers<StrictJsonReads>(o, m,
        {{u"deliveryNumber", &DeliveryNoteModel::deliveryNumber}, {u"orderNumber", &DeliveryNoteModel::orderNumber},
            {u"contactName", &DeliveryNoteModel::contactName}, {u"deliveryDate", &DeliveryNoteModel::deliveryDate}});
    m.itemCount = JsonRead::integerPart(o.value(u"itemCount"_s), u"a delivery note's itemCount"_s);
    readJsonMembers<StrictJsonReads>(o, m,
        {{u"totalQty", &DeliveryNoteModel::totalQty}, {u"reversalOfId", &DeliveryNoteModel::reversalOfId},
            {u"reversedAt", &DeliveryNoteModel::reversedAt}});
    return m;
}

} // namespace brovan
