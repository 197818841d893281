/*
 * Reads the server's order, order line and delivery note objects into plain models. An order reads
 * its lines through the line model, so a failure in one line fails the whole order. Each model
 * starts with its id check, which throws before any other field is read, and the remaining fields
 * go through the shared JsonRead helpers.
 */
#include "features/sales/data/sales_order_models.h"

#include "core/network/json_read.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A missing id, a null and a number such as 17 are all refused instead of being converted; an
// empty text passes. `what` opens the error message, so it has to read as the subject of the
// sentence.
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
    m.orderNumber = JsonRead::text(o, u"orderNumber"_s);
    m.contactName = JsonRead::textOrNone(o, u"contactName"_s);
    m.contactPhone = JsonRead::textOrNone(o, u"contactPhone"_s);
    // Read for the check of its kind alone, as with a line's productId; the value is not kept.
    JsonRead::textOrNone(o, u"contactId"_s);
    m.orderDate = JsonRead::isoDate(o.value(u"orderDate"_s));
    // The fallbacks here and on the next line repeat the member defaults in the header, so change
    // both places together.
    m.status = JsonRead::text(o, u"status"_s, u"draft"_s);
    m.fulfillmentStatus = JsonRead::text(o, u"fulfillmentStatus"_s, u"unfulfilled"_s);
    m.totalAmount = JsonRead::number(o.value(u"totalAmount"_s));
    // Lines are appended in the order the server lists them.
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
    m.deliveryNumber = JsonRead::text(o, u"deliveryNumber"_s);
    m.orderNumber = JsonRead::textOrNone(o, u"orderNumber"_s);
    m.contactName = JsonRead::textOrNone(o, u"contactName"_s);
    m.deliveryDate = JsonRead::isoDate(o.value(u"deliveryDate"_s));
    m.itemCount = JsonRead::integerPart(o.value(u"itemCount"_s), u"a delivery note's itemCount"_s);
    m.totalQty = JsonRead::number(o.value(u"totalQty"_s));
    m.reversalOfId = JsonRead::textOrNone(o, u"reversalOfId"_s);
    m.reversedAt = JsonRead::isoDate(o.value(u"reversedAt"_s));
    return m;
}

} // namespace brovan
