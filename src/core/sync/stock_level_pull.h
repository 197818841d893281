#pragma once

#include <QJsonValue>
#include <QString>
#include <utility>
#include <vector>

namespace brovan {

class DbConnection;

// The server's stock quantity of every product into products.current_stock, unless a
// stock-moving change of this device is still unsent (the server's figure would not
// count it yet).
class StockLevelPull {
public:
    // (server product id, quantity) of the answer's elements; an element without an id
    // or without a readable quantity is left out, so its product keeps its stock.
    static std::vector<std::pair<QString, double>> levelsFrom(const QJsonValue& body);
    // The outbox test and the updates in one transaction; the number of products
    // updated, or none written when a stock-moving row is unsent.
    static int apply(DbConnection& c, const std::vector<std::pair<QString, double>>& levels);
};

} // namespace brovan
