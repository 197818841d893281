#pragma once

#include "core/network/json_read.h"

#include <QJsonObject>
#include <QString>

namespace brovan {

// One sales line: a cart line, and the line a local invoice is made from.
struct InvoiceItemData {
    qint64 productId = 0;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0; // quantity x unit price, unrounded
    double vatRate = 0;
    // What this line's own product promotion takes off it: part of the cart's promotion
    // total, it lowers this line's VAT base alone.
    double promoDiscount = 0;
    // A stored document's line while it is edited: the line as the server has it. It goes
    // back as it came while its quantity and price are the stored ones, and promotions
    // leave it alone; a line whose product is not on this device, or that has none, gets a
    // local id below 0.
    QJsonObject stored;
    // The product's price before quantity slabs, where the cart knows it (0 otherwise): a
    // quantity lowered out of every slab goes back to it.
    double listPrice = 0;
    bool asStored() const
    {
        return !stored.isEmpty() && JsonRead::number(stored.value(QLatin1String("quantity"))) == quantity
            && JsonRead::number(stored.value(QLatin1String("unitPrice"))) == unitPrice;
    }
    // The stored line's own discount percent.
    double storedDiscountPct() const { return JsonRead::number(stored.value(QLatin1String("discountPct"))); }
    bool operator==(const InvoiceItemData&) const = default;
};

} // namespace brovan
