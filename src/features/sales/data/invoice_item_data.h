#pragma once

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
    bool operator==(const InvoiceItemData&) const = default;
};

} // namespace brovan
