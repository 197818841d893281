#include "features/inventory/data/catalogue_records.h"

#include "core/utils/stock_direction.h"

#include "features/inventory/data/catalogue_json.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

StockLevel StockLevel::fromJson(const QJsonObject& o)
{
    StockLevel s;
    s.id = text(o, u"id"_s);
    s.stockQty = number(o.value(u"stockQty"_s));
    s.reorderLevel = number(o.value(u"reorderLevel"_s));
    return s;
}

StockMovementRow StockMovementRow::fromJson(const QJsonObject& o)
{
    StockMovementRow r;
    r.id = text(o, u"id"_s);
    r.movementDate = dateTime(o.value(u"movementDate"_s));
    r.movementType = text(o, u"movementType"_s);
    r.quantity = number(o.value(u"quantity"_s));
    r.unitCost = number(o.value(u"unitCost"_s));
    r.referenceType = optionalText(o, u"referenceType"_s);
    r.referenceId = optionalText(o, u"referenceId"_s);
    r.refNumber = optionalText(o, u"refNumber"_s);
    r.notes = optionalText(o, u"notes"_s);
    r.warehouseName = optionalText(o, u"warehouseName"_s);
    r.runningBalance = number(o.value(u"runningBalance"_s));
    // A key beyond the ledger's own: taken when it is text, never a reason to fail.
    if (const QJsonValue id = o.value(u"clientRequestId"_s); id.isString() && !id.toString().isEmpty())
        r.clientRequestId = id.toString();
    return r;
}

bool StockMovementRow::isInbound() const
{
    return isInboundMovement(movementType);
}

catalogue::ProductVariant catalogue::ProductVariant::fromJson(const QJsonObject& o)
{
    ProductVariant v;
    v.id = requiredId(o, u"variant"_s);
    v.productId = text(o, u"productId"_s);
    v.sku = text(o, u"sku"_s);
    v.barcode = optionalText(o, u"barcode"_s);
    const QJsonObject attrs = objectOrNull(o.value(u"attributes"_s), u"\"attributes\""_s);
    // QJsonObject sorts its keys: the list answer's reader puts back the server's order.
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
        v.attributes.append({it.key(), textForm(it.value())});
    v.salePrice = JsonRead::optionalNumber(o.value(u"salePrice"_s));
    v.costPrice = JsonRead::optionalNumber(o.value(u"costPrice"_s));
    v.wholesalePrice = JsonRead::optionalNumber(o.value(u"wholesalePrice"_s));
    v.isActive = boolean(o, u"isActive"_s, true);
    v.currentStock = number(o.value(u"currentStock"_s));
    return v;
}

} // namespace brovan
