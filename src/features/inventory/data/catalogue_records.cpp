/*
 * Turns JSON objects into plain records for stock levels, ledger movements and product variants.
 * Each reader starts from a default-constructed record and hands readJsonMembers a table that
 * pairs JSON keys with member pointers; what does not fit such a table is read by hand beside it.
 * The readers share no state and return their record by value, so they can be called in any order.
 */
#include "features/inventory/data/catalogue_records.h"

#include "core/utils/stock_direction.h"

#include "features/inventory/data/catalogue_json.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

StockLevel StockLevel::fromJson(const QJsonObject& o)
{
    StockLevel s;
    readJsonMembers<CatalogueReads>(
        o, s, {{u"id", &StockLevel::id}, {u"stockQty", &StockLevel::stockQty}, {u"reorderLevel", &StockLevel::reorderLevel}});
    return s;
}

StockMovementRow StockMovementRow::fromJson(const QJsonObject& o)
{
    StockMovementRow r;
    // clientRequestId is left out of this table and read below, where a number, a null or an empty
    // text leaves it unset.
    readJsonMembers<CatalogueReads>(o, r,
        {{u"id", &StockMovementRow::id}, {u"movementDate", &StockMovementRow::movementDate},
            {u"movementType", &StockMovementRow::movementType}, {u"quantity", &StockMovementRow::quantity},
            {u"unitCost", &StockMovementRow::unitCost}, {u"referenceType", &StockMovementRow::referenceType},
            {u"referenceId", &StockMovementRow::referenceId}, {u"refNumber", &StockMovementRow::refNumber},
            {u"notes", &StockMovementRow::notes}, {u"warehouseName", &StockMovementRow::warehouseName},
            {u"runningBalance", &StockMovementRow::runningBalance}});
    // A key beyond the ledger's own: taken when it is text, never a reason to fail.
    if (const QJsonValue id = o.value(u"clientRequestId"_s); id.isString() && !id.toString().isEmpty())
        r.clientRequestId = id.toString();
    return r;
}

// Judged from the movement type alone; the sign of quantity plays no part.
bool StockMovementRow::isInbound() const
{
    return isInboundMovement(movementType);
}

catalogue::ProductVariant catalogue::ProductVariant::fromJson(const QJsonObject& o)
{
    ProductVariant v;
    v.id = requiredId(o, u"variant"_s);
    // The table is split around the attributes, so the members are read in the order the struct
    // declares them.
    readJsonMembers<CatalogueReads>(
        o, v, {{u"productId", &ProductVariant::productId}, {u"sku", &ProductVariant::sku}, {u"barcode", &ProductVariant::barcode}});
    // Keys sent as size, colour come out of this loop as colour, size.
    const QJsonObject attrs = objectOrNull(o.value(u"attributes"_s), u"\"attributes\""_s);
    // QJsonObject sorts its keys: the list answer's reader puts back the server's order.
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
        v.attributes.append({it.key(), textForm(it.value())});
    readJsonMembers<CatalogueReads>(o, v,
        {{u"salePrice", &ProductVariant::salePrice}, {u"costPrice", &ProductVariant::costPrice},
            {u"wholesalePrice", &ProductVariant::wholesalePrice}, {u"isActive", &ProductVariant::isActive},
            {u"currentStock", &ProductVariant::currentStock}});
    return v;
}

} // namespace brovan
