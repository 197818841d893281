#pragma once

#include <QString>

namespace brovan {

// One line of a purchase order as the order cart holds it: the total is quantity times
// price, unrounded (purchase orders keep amounts as computed).
struct PoCartItem {
    qint64 productId = 0;
    QString productName;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;

    static PoCartItem make(qint64 productId, QString productName, double quantity, double unitPrice)
    {
        return PoCartItem{productId, std::move(productName), quantity, unitPrice, quantity * unitPrice};
    }
    bool operator==(const PoCartItem&) const = default;
};

// One line of a goods received note: the unit cost is the product's cost price when the
// line was made and is never edited; the ordered quantity is always 1.
struct GrnCartItem {
    qint64 productId = 0;
    QString productName;
    double orderedQty = 1;
    double receivedQty = 1;
    double unitCost = 0;
    double total = 0;

    static GrnCartItem make(qint64 productId, QString productName, double unitCost)
    {
        return GrnCartItem{productId, std::move(productName), 1, 1, unitCost, unitCost};
    }
    GrnCartItem copyWith(double received) const
    {
        return GrnCartItem{productId, productName, 1, received, unitCost, received * unitCost};
    }
    bool operator==(const GrnCartItem&) const = default;
};

} // namespace brovan
