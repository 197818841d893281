/*
 * Records stock adjustments in the local database, queues them for the server, and serves the
 * adjustment and movement lists to screens. An adjustment from the form enters at the service,
 * which numbers it and turns its items into lines. The repository then applies these one after
 * another to the products' stock, writing a movement for each and gathering the outbox payload as
 * it goes. The lists are live queries, and the searchable one also folds its rows into a single
 * lower-case text whose offsets must stay in step with them.
 */
#include "features/inventory/data/stock_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/business_day.h"
#include "core/utils/doc_number.h"
#include "core/utils/rounding.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

StockRepository StockRepository::forCurrentDatabase()
{
    return StockRepository(databaseProvider());
}

QString StockRepository::serverReason(const QString& reason)
{
    // Local words without a counterpart are folded together: "correction" and "opening_stock" both
    // go out as "count", "return" as "other". A word not listed here also becomes "other".
    static const QHash<QString, QString> map{{u"correction"_s, u"count"_s}, {u"opening_stock"_s, u"count"_s},
        {u"damage"_s, u"damage"_s}, {u"theft"_s, u"theft"_s}, {u"loss"_s, u"loss"_s}, {u"expiry"_s, u"expiry"_s},
        {u"return"_s, u"other"_s}, {u"other"_s, u"other"_s}};
    return map.value(reason, u"other"_s);
}

qint64 StockRepository::createAdjustmentWithItems(
    DbConnection& c, const StockAdjustmentsCompanion& header, const std::vector<StockAdjustmentItemsCompanion>& lines)
{
    return c.transaction([&](DbConnection& t) {
        const qint64 id = t.insert(header);
        // Read back because the caller may leave columns unset: createAdjustment gives no date,
        // yet the payload below needs the stored one.
        const StockAdjustment stored = t.selectOne(StockAdjustmentsTable(), u"WHERE id = ?"_s, {id});
        QJsonArray items;
        // Taken by value, so that setting the adjustment id leaves the caller's line untouched.
        for (StockAdjustmentItemsCompanion line : lines) {
            line.adjustmentId = id;
            t.insert(line);
            const qint64 productId = line.productId.value();
            // Read anew for each line, so a product listed twice builds on its own earlier line:
            // from 10, decreases of 4 and 3 give movements 10 to 6 and 6 to 3.
            const auto rows = t.query(u"SELECT current_stock, remote_id FROM products WHERE id = ?"_s, {productId});
            if (rows.size() != 1)
                throw DatabaseError(DatabaseError::Kind::NoRow, u"no product with id "_s + QString::number(productId));
            const double before = rows.front().value(u"current_stock"_s).toDouble();
            // The direction comes from the type alone: "increase" adds this quantity, any other
            // word subtracts it.
            const double qty = line.adjustedQty.value();
            // Without the binary dust of the sum, as the stock ledger keeps it.
            double after = Rounding::dropQuantityDust(line.adjustmentType.value() == u"increase"_s ? before + qty : before - qty);
            // With 3 in stock, a decrease of 5 leaves 0; the movement still records the quantity
            // 5, with 3 before and 0 after.
            if (after < 0)
                after = 0;
            t.execute(u"UPDATE products SET current_stock = ? WHERE id = ?"_s, {after, productId});
            t.insert(StockMovementsCompanion::insert(productId, line.productName.value(), u"adjustment"_s,
                u"adjustment"_s, stored.adjustmentNo, qty, before, after));
            // The count sent is the stock this adjustment leaves, read inside this
            // transaction: the line's own figure may be minutes old. The product's
            // server id is taken at push time (productLocalId), so a product created
            // offline is waited for instead of its line being dropped.
            QJsonObject item{{u"productLocalId"_s, productId}, {u"countedQty"_s, after}};
            if (const QString remote = rows.front().value(u"remote_id"_s).toString(); !remote.isEmpty())
                item.insert(u"productId"_s, remote);
            items.append(item);
        }
        QJsonObject payload{{u"reason"_s, serverReason(stored.reason)},
            {u"adjustmentDate"_s, BusinessDay::dayOf(stored.date).toString(u"yyyy-MM-dd"_s)}};
        // Blank notes stay in the local row but are left out of the payload.
        if (stored.notes && !stored.notes->trimmed().isEmpty())
            payload.insert(u"notes"_s, *stored.notes);
        payload.insert(u"items"_s, items);
        SyncHelpers::enqueueCreate(t, u"StockAdjustment"_s, id, payload);
        return id;
    });
}

QCoro::Task<qint64> StockRepository::createAdjustmentWithItems(
    StockAdjustmentsCompanion header, std::vector<StockAdjustmentItemsCompanion> lines) const
{
    // The lambda owns both values, since the parameters are gone once this function has returned
    // its task.
    return m_db->run([header = std::move(header), lines = std::move(lines)](
                         DbConnection& c) { return createAdjustmentWithItems(c, header, lines); });
}

LiveQuery<std::vector<StockAdjustment>>* StockRepository::watchAdjustments(QObject* parent) const
{
    // The id settles the order of rows that share a creation time.
    return m_db->watch(StockAdjustmentsTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

LiveQuery<std::vector<StockMovement>>* StockRepository::watchMovements(std::optional<qint64> productId, QObject* parent) const
{
    if (productId)
        return m_db->watch(StockMovementsTable(), u"WHERE product_id = ? ORDER BY date DESC, id DESC"_s, {*productId}, parent);
    return m_db->watch(StockMovementsTable(), u"ORDER BY date DESC, id DESC"_s, {}, parent);
}

void FoldedMovements::append(StockMovement m)
{
    folded += m.productName.toLower();
    folded += u'\n';
    folded += m.referenceNo.toLower();
    // The separator closes the text: a search never runs from one row into the next.
    folded += u'\n';
    // The end counts the closing separator: "Rice" with "ADJ-1" folds to "rice\nadj-1\n", which
    // ends at 11, where the next row's text starts.
    ends.push_back(folded.size());
    // Moved last, because the name and number are read from it above.
    rows.push_back(std::move(m));
}

FoldedMovements StockRepository::foldedMovements(DbConnection& c)
{
    std::vector<StockMovement> rows = c.select(StockMovementsTable(), u"ORDER BY date DESC, id DESC"_s);
    FoldedMovements out;
    out.rows.reserve(rows.size());
    out.ends.reserve(rows.size());
    // Room for about 32 characters a row; longer texts only make the string grow.
    out.folded.reserve(qsizetype(rows.size()) * 32);
    for (StockMovement& m : rows)
        out.append(std::move(m));
    return out;
}

LiveQuery<FoldedMovements>* StockRepository::watchFoldedMovements(QObject* parent) const
{
    return m_db->watchQuery<FoldedMovements>(&StockRepository::foldedMovements, parent);
}

QCoro::Task<void> StockService::createAdjustment(
    std::vector<AdjustmentItem> items, QString reason, std::optional<QString> notes) const
{
    const QString number = DocNumber::next(u"ADJ"_s);
    StockAdjustmentsCompanion header = StockAdjustmentsCompanion::insert(number, reason);
    if (notes)
        header.notes = std::optional<QString>(*notes);
    std::vector<StockAdjustmentItemsCompanion> lines;
    lines.reserve(items.size());
    // The 0 stands in for the adjustment id, which is known only after the header is inserted. The
    // item's current quantity is just kept on the line: if it says 10 but the product now holds 8,
    // an increase of 5 gives 13.
    for (const AdjustmentItem& i : items)
        lines.push_back(StockAdjustmentItemsCompanion::insert(0, i.productId, i.name, i.currentQty, i.qty, i.type));
    co_await m_repo.createAdjustmentWithItems(std::move(header), std::move(lines));
}

} // namespace brovan
