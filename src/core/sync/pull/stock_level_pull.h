#pragma once

#include <QJsonValue>
#include <QList>
#include <QVariant>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace brovan {

class DbConnection;

// The server's stock quantity of every product into products.current_stock, except the
// products that a stock-moving change of this device still unsent touches (the server's
// figure would not count it yet). A row whose products cannot be told holds back all.
class StockLevelPull {
public:
    // (server product id, quantity) of the answer's elements; an element without an id
    // or without a readable quantity is left out, so its product keeps its stock.
    static std::vector<std::pair<QString, double>> levelsFrom(const QJsonValue& body);
    // The outbox test and the updates in one transaction; the number of products
    // updated (none when every product is held back).
    static int apply(DbConnection& c, const std::vector<std::pair<QString, double>>& levels);
    // The local products whose stock unsent stock-moving rows touch; none when one of
    // those rows names products that cannot be found (then every product waits).
    static std::optional<QSet<qint64>> heldProducts(DbConnection& c);
    // The local products whose stock one outbox row of a stock-moving type moves (its
    // record's lines, a draw's batches, a deleted document's noted products); none when
    // they cannot be told.
    static std::optional<QList<qint64>> productsMovedBy(
        DbConnection& c, const QString& type, const QVariant& localId, const QString& payload);
};

} // namespace brovan
