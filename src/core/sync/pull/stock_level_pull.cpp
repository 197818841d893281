/*
 * Copies the server's stock figures into the local products while leaving alone those with unsent
 * movements. levelsFrom reads the answer into pairs, and apply writes them after asking
 * heldProducts which products must wait; that in turn asks productsMovedBy about each unsent
 * outbox row. Throughout, an empty result means that nothing is held, while none means that it
 * cannot be told, and the two must not be mixed up.
 */
#include "core/sync/pull/stock_level_pull.h"

#include "core/database/db_connection.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/push/sync_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Both 12.5 and "12.5" are read as 12.5. Pairs keep the answer's order and repeated ids are not
// merged, so in apply the last one wins.
std::vector<std::pair<QString, double>> StockLevelPull::levelsFrom(const QJsonValue& body)
{
    std::vector<std::pair<QString, double>> out;
    for (const QJsonValue& e : extractList(body)) {
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        const auto id = coerceStr(o.value(u"id"_s));
        const auto qty = jsonTextForm(o.value(u"stockQty"_s));
        if (!id || !qty)
            continue;
        bool ok = false;
        const double d = qty->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            continue;
        out.emplace_back(*id, d);
    }
    return out;
}

namespace {

// The product ids a record's rows give, or none when it has none to give.
std::optional<QList<qint64>> stockProductsOf(DbConnection& c, const QString& table, const QString& column, qint64 key)
{
    // A missing table and a record without rows give the same answer, none, so callers never take
    // an unknown record for one that moves no stock.
    if (!c.tableExists(table))
        return std::nullopt;
    QList<qint64> ids;
    for (const SqlRow& r : c.query(u"SELECT product_id FROM \""_s + table + u"\" WHERE \""_s + column + u"\" = ?"_s, {key}))
        ids << r.value(u"product_id"_s).toLongLong();
    if (ids.isEmpty())
        return std::nullopt;
    return ids;
}

} // namespace

std::optional<QList<qint64>> StockLevelPull::productsMovedBy(
    DbConnection& c, const QString& type, const QVariant& local, const QString& payloadText)
{
    std::optional<QList<qint64>> ids;
    // A draw is resolved through its payload, not its local id: each batchLocalId leads to the
    // product of that batch. An item without a numeric id is passed over, but a batch that is no
    // longer found makes the whole draw unknown.
    if (type == u"BatchConsume"_s) {
        QList<qint64> found;
        const QJsonObject payload = QJsonDocument::fromJson(payloadText.toUtf8()).object();
        for (const QJsonValue& e : payload.value(u"items"_s).toArray()) {
            const QJsonValue batch = e.toObject().value(u"batchLocalId"_s);
            const auto batchId = batch.isDouble() ? coerceInt(batch) : std::nullopt;
            if (!batchId)
                continue;
            const auto of = stockProductsOf(c, u"batches"_s, u"id"_s, *batchId);
            if (!of)
                return std::nullopt;
            found << *of;
        }
        if (!found.isEmpty())
            ids = found;
    } else if (!local.isNull()) {
        for (const SyncHelpers::StockMovingType& s : SyncHelpers::stockMovingTypes()) {
            if (type != s.type)
                continue;
            // An empty list is still a value, so the search for noted products below is not run
            // for such a type.
            if (s.table.isEmpty())
                ids = QList<qint64>{}; // it moves no product's stock
            else
                ids = stockProductsOf(c, s.table, s.keyColumn, local.toLongLong());
        }
        // A document deleted here: its DELETE noted the products of its lines.
        if (!ids) {
            // Only numbers are taken from the list. If none is found, ids stays empty and the row
            // holds back every product.
            QList<qint64> noted;
            const QJsonObject payload = QJsonDocument::fromJson(payloadText.toUtf8()).object();
            for (const QJsonValue& e : payload.value(SyncHelpers::stockProductsKey()).toArray())
                if (const auto id = e.isDouble() ? coerceInt(e) : std::nullopt)
                    noted << *id;
            if (!noted.isEmpty())
                ids = noted;
        }
    }
    return ids;
}

std::optional<QSet<qint64>> StockLevelPull::heldProducts(DbConnection& c)
{
    QSet<qint64> held;
    const auto rows = c.query(u"SELECT entity_type, local_id, payload FROM sync_queues WHERE "_s
            + SyncHelpers::unsentStockMovementCondition(),
        SyncHelpers::stockMovingTypeNames());
    for (const SqlRow& r : rows) {
        const std::optional<QList<qint64>> ids = productsMovedBy(
            c, r.value(u"entity_type"_s).toString(), r.value(u"local_id"_s), r.value(u"payload"_s).toString());
        // A record deleted here, or one of a kind whose products are not listed: its
        // effect on the figures cannot be told apart, so none is taken.
        if (!ids)
            return std::nullopt;
        // Several rows may move the same product; the set keeps it once.
        for (const qint64 id : *ids)
            held.insert(id);
    }
    return held;
}

int StockLevelPull::apply(DbConnection& c, const std::vector<std::pair<QString, double>>& levels)
{
    return c.transaction([&](DbConnection& t) {
        const auto held = heldProducts(t);
        // Unknown movements stop the whole update, and 0 is returned before any figure is written.
        if (!held)
            return 0;
        int updated = 0;
        for (const auto& [id, qty] : levels) {
            // With nothing held, the server id alone finds the row and the lookup is saved.
            if (held->isEmpty()) {
                updated += t.execute(u"UPDATE products SET current_stock = ? WHERE remote_id = ?"_s, {qty, id});
                continue;
            }
            // The held set has local ids while the levels carry server ids, so each is looked up
            // first. With 7 held, a figure for the product with local id 7 is skipped and one for
            // local id 8 is written.
            for (const SqlRow& r : t.query(u"SELECT id FROM products WHERE remote_id = ?"_s, {id}))
                if (!held->contains(r.value(u"id"_s).toLongLong()))
                    updated += t.execute(u"UPDATE products SET current_stock = ? WHERE id = ?"_s, {qty, r.value(u"id"_s)});
        }
        return updated;
    });
}

} // namespace brovan
