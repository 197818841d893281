#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// An active product as the counter reads it: only the columns it uses. A whole
// `Product` is some 800 bytes with every column; 100,000 of them took half a second to
// build on the worker, most of it the memory, before the first keystroke.
struct CounterProduct {
    qint64 id = 0;
    std::optional<QString> remoteId;
    std::optional<QString> sku;
    std::optional<QString> barcode;
    QString name;
    double salePrice = 0;
    double wholesalePrice = 0;
    double vatRate = 0;
    // What the cart takes (the other columns keep their defaults).
    Product toProduct() const;
};

// The active products in table order, following every change of the table.
LiveQuery<std::vector<CounterProduct>>* watchCounterProducts(AppDatabase& db, QObject* parent);
std::vector<CounterProduct> readCounterProducts(DbConnection& c);

} // namespace brovan
