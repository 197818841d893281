#include "features/inventory/data/batch_repository.h"

#include "core/database/db_connection.h"
#include "core/database/db_executor.h"
#include "core/sync/sync_helpers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Quantities are doubles: 0.3 drawn as 0.1 + 0.2 leaves 5.5e-17 behind. A rest this
// small is nothing, so the batch is emptied and marked depleted rather than left
// "active" with dust that no sale can take.
constexpr double kBatchQtyDust = 1e-9;

double batchSnapDust(double v)
{
    return std::fabs(v) < kBatchQtyDust ? 0.0 : v;
}

} // namespace

double BatchRepository::consumeFromBatches(DbConnection& c, qint64 productId, double quantity)
{
    if (!(quantity > 0))
        return 0.0;
    return c.transaction([&](DbConnection& t) {
        // No NULLS LAST in this SQLite: "expiry_date IS NULL" puts undated batches last.
        const auto batches = t.query(u"SELECT id, current_qty FROM batches WHERE product_id = ? AND status = 'active' "
                                     u"AND current_qty > 0 ORDER BY expiry_date IS NULL, expiry_date, id"_s,
            {productId});
        double remaining = quantity;
        QJsonArray items;
        qint64 firstBatch = 0;
        for (const SqlRow& b : batches) {
            if (!(remaining > 0))
                break;
            const qint64 id = b.value(u"id"_s).toLongLong();
            const double current = b.value(u"current_qty"_s).toDouble();
            const double take = std::min(remaining, current);
            const double left = batchSnapDust(current - take);
            if (left <= 0)
                t.execute(u"UPDATE batches SET current_qty = ?, status = 'depleted' WHERE id = ?"_s, {left, id});
            else
                t.execute(u"UPDATE batches SET current_qty = ? WHERE id = ?"_s, {left, id});
            if (items.isEmpty())
                firstBatch = id;
            items.append(QJsonObject{{u"batchLocalId"_s, id}, {u"take"_s, take}});
            remaining = batchSnapDust(remaining - take);
        }
        // The server learns each batch's draw from this row alone; a batch emptied here
        // becomes "depleted" there by the same draw, so no status row goes with it.
        if (!items.isEmpty())
            SyncHelpers::enqueueCreate(t, u"BatchConsume"_s, firstBatch, QJsonObject{{u"items"_s, items}});
        return std::max(remaining, 0.0);
    });
}

QCoro::Task<double> BatchRepository::consumeFromBatches(DbExecutor& db, qint64 productId, double quantity)
{
    return db.run([=](DbConnection& c) { return consumeFromBatches(c, productId, quantity); });
}

} // namespace brovan
