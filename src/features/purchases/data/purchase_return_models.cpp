/*
 * Converts between the server's JSON and the purchase return types: a received note and a past
 * return are read, a return line is written. Reading a note leaves its returned quantities
 * unshared; shareReturnedByProduct is a separate, later step.
 */
#include "features/purchases/data/purchase_return_models.h"

#include "core/network/json_read.h"
#include "features/sales/data/line_json.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/data/server_day.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

GrnLookup GrnLookup::fromJson(const QJsonObject& o)
{
    GrnLookup g;
    g.id = JsonRead::looseText(o.value(u"id"_s));
    g.grnNumber = JsonRead::looseText(o.value(u"grnNumber"_s));
    g.contactId = JsonRead::looseTextOrNone(o.value(u"contactId"_s));
    // Besides filling the line, the callback sets the note's warehouse through g: the first item
    // that yields one decides, and later items are not asked.
    g.items = returnableLinesOf<GrnLookupItem>(o, [&g](GrnLookupItem& line, const QJsonObject& item) {
        if (!g.warehouseId)
            g.warehouseId = JsonRead::looseTextOrNone(item.value(u"warehouseId"_s));
        line.quantityReceived = JsonRead::number(item.value(u"quantityReceived"_s));
        line.unitCost = JsonRead::number(item.value(u"unitCost"_s));
        line.vatRate = JsonRead::optionalNumber(item.value(u"vatRate"_s));
    });
    return g;
}

void GrnLookup::shareReturnedByProduct()
{
    ReturnsKnownHere::shareAcrossLines(items, &GrnLookupItem::quantityReceived);
}

QJsonObject PurchaseReturnLine::toJson() const
{
    QJsonObject o = lineJsonHead(productId, description, quantity);
    o.insert(u"unitCost"_s, unitCost);
    // The optional is tested, not its value, so a rate of 0 is still sent.
    if (vatRate)
        o.insert(u"vatRate"_s, *vatRate);
    return o;
}

PurchaseReturnRow PurchaseReturnRow::fromJson(const QJsonObject& o)
{
    PurchaseReturnRow r;
    r.id = JsonRead::looseText(o.value(u"id"_s));
    r.number = JsonRead::looseText(o.value(u"grnNumber"_s));
    r.date = serverDay(JsonRead::looseText(o.value(u"receivedDate"_s)));
    r.total = JsonRead::number(o.value(u"totalAmount"_s));
    r.supplierName = JsonRead::looseTextOrNone(o.value(u"supplierName"_s));
    // An empty array gives a count of 0, while an answer without the array leaves the count unset.
    if (o.value(u"items"_s).isArray())
        r.lineCount = int(o.value(u"items"_s).toArray().size());
    return r;
}

} // namespace brovan
