#include "features/inventory/data/batch_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/db_executor.h"
#include "core/l10n/localization.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A rest of binary dust is nothing, so the batch is emptied and marked depleted rather
// than left "active" with dust that no sale can take.
double batchSnapDust(double v)
{
    return Rounding::dropQuantityDust(v);
}

QDateTime batchDayStart(const std::optional<QDate>& d)
{
    return d ? BusinessDay::startOf(*d) : QDateTime();
}

} // namespace

BatchRepository BatchRepository::forCurrentDatabase()
{
    return BatchRepository(databaseProvider());
}

ExpiredStockRefusal::ExpiredStockRefusal(ExpiredStock stock)
    : std::runtime_error((u"only expired stock is left in batch "_s + stock.batchNumber + u" of "_s + stock.productName)
                             .toStdString())
    , m_stock(std::move(stock))
{
}

QString ExpiredStockRefusal::text(const QString& key) const
{
    return Localization::instance().t(key,
        {{u"product"_s, m_stock.productName}, {u"batch"_s, m_stock.batchNumber},
            {u"date"_s, m_stock.expiry.isValid() ? Fmt::date(m_stock.expiry) : QString()}});
}

namespace {

// Unexpired stock and the earliest expired batch with stock, of both kinds of batch. A
// batch kept before the start of today's business day is past (the rule of
// BatchRepository::statusAt); `now` is that start.
struct ProductBatchStock {
    double fresh = 0;
    std::optional<ExpiredStock> expired;
};

ProductBatchStock productBatchStock(DbConnection& c, qint64 productId, qint64 now)
{
    ProductBatchStock s;
    const auto rows = c.query(
        u"SELECT b.batch_number, b.expiry_date, b.current_qty AS qty, p.name FROM batches b "
        u"LEFT JOIN products p ON p.id = b.product_id "
        u"WHERE b.product_id = ? AND b.status = 'active' AND b.current_qty > 0 "
        u"UNION ALL SELECT m.batch_number, m.expiry_date, m.quantity AS qty, p.name FROM pharmacy_batches m "
        u"LEFT JOIN products p ON p.id = m.product_id WHERE m.product_id = ? AND m.quantity > 0 "
        u"ORDER BY 2"_s,
        {productId, productId});
    for (const SqlRow& r : rows) {
        const QVariant expiry = r.value(u"expiry_date"_s);
        const double qty = r.value(u"qty"_s).toDouble();
        if (expiry.isNull() || expiry.toLongLong() >= now) {
            s.fresh += qty;
        } else if (!s.expired) {
            s.expired = ExpiredStock{productId, r.value(u"name"_s).toString(), r.value(u"batch_number"_s).toString(),
                BusinessDay::dayOf(QDateTime::fromSecsSinceEpoch(expiry.toLongLong()))};
        }
    }
    return s;
}

} // namespace

std::optional<ExpiredStock> BatchRepository::expiredStockForSale(
    DbConnection& c, const std::vector<std::pair<qint64, double>>& lines, const QDateTime& now)
{
    // A product sold on two lines needs both quantities at once.
    std::vector<std::pair<qint64, double>> wanted;
    for (const auto& [product, qty] : lines) {
        const auto it = std::find_if(wanted.begin(), wanted.end(), [p = product](const auto& w) { return w.first == p; });
        if (it == wanted.end())
            wanted.emplace_back(product, qty);
        else
            it->second += qty;
    }
    for (const auto& [product, qty] : wanted) {
        if (!(qty > 0))
            continue;
        const ProductBatchStock s = productBatchStock(c, product, sellableFrom(now));
        if (s.expired && batchSnapDust(qty - s.fresh) > 0)
            return s.expired;
    }
    return std::nullopt;
}

double BatchRepository::consumeFromBatches(
    DbConnection& c, qint64 productId, double quantity, bool sellExpired, std::optional<qint64> forInvoice)
{
    if (!(quantity > 0))
        return 0.0;
    return c.transaction([&](DbConnection& t) { return drawInTransaction(t, productId, quantity, sellExpired, forInvoice); });
}

double BatchRepository::drawInTransaction(
    DbConnection& t, qint64 productId, double quantity, bool sellExpired, std::optional<qint64> forInvoice)
{
    if (!(quantity > 0))
        return 0.0;
    const QDateTime at = Platform::clock().now();
    const qint64 now = sellableFrom(at);
    if (!sellExpired)
        if (const auto expired = expiredStockForSale(t, {{productId, quantity}}, at))
            throw ExpiredStockRefusal(*expired);
    // Unexpired batches first, earliest expiry first (no NULLS LAST in this SQLite:
    // "expiry_date IS NULL" puts undated batches last), then, only when the shop
    // sells them, the expired ones.
    const auto batches = t.query(u"SELECT id, current_qty FROM batches WHERE product_id = ? AND status = 'active' "
                                 u"AND current_qty > 0 AND (? OR expiry_date IS NULL OR expiry_date >= ?) "
                                 u"ORDER BY (expiry_date IS NOT NULL AND expiry_date < ?), "
                                 u"expiry_date IS NULL, expiry_date, id"_s,
        {productId, sellExpired, now, now});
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
    if (!items.isEmpty()) {
        QJsonObject draw{{u"items"_s, items}};
        if (forInvoice)
            draw.insert(SyncHelpers::drawnForInvoiceKey(), *forInvoice);
        SyncHelpers::enqueueCreate(t, u"BatchConsume"_s, firstBatch, draw);
    }
    return std::max(remaining, 0.0);
}

QCoro::Task<double> BatchRepository::consumeFromBatches(DbExecutor& db, qint64 productId, double quantity, bool sellExpired)
{
    return db.run([=](DbConnection& c) { return consumeFromBatches(c, productId, quantity, sellExpired); });
}

QJsonObject BatchRepository::payloadOf(const Batch& row)
{
    // The product's server id is resolved when the row is pushed: a product made
    // offline has none yet, and the batch then waits for it instead of going without.
    QJsonObject p{{u"productLocalId"_s, row.productId}, {u"batchNumber"_s, row.batchNumber}};
    if (row.manufactureDate)
        p.insert(u"manufactureDate"_s, BusinessDay::dayOf(*row.manufactureDate).toString(u"yyyy-MM-dd"_s));
    if (row.expiryDate)
        p.insert(u"expiryDate"_s, BusinessDay::dayOf(*row.expiryDate).toString(u"yyyy-MM-dd"_s));
    p.insert(u"receivedQty"_s, row.receivedQty);
    if (row.purchaseRate > 0)
        p.insert(u"purchaseRate"_s, row.purchaseRate);
    if (row.notes && !row.notes->isEmpty())
        p.insert(u"notes"_s, *row.notes);
    return p;
}

qint64 BatchRepository::createBatch(DbConnection& c, const NewBatch& b)
{
    return c.transaction([&](DbConnection& t) {
        BatchesCompanion rest;
        rest.productName = b.productName;
        rest.manufactureDate =
            b.manufactureDate ? std::optional<QDateTime>(batchDayStart(b.manufactureDate)) : std::optional<QDateTime>();
        rest.expiryDate = b.expiryDate ? std::optional<QDateTime>(batchDayStart(b.expiryDate)) : std::optional<QDateTime>();
        rest.receivedQty = b.receivedQty;
        rest.currentQty = b.receivedQty;
        rest.purchaseRate = b.purchaseRate;
        rest.notes = b.notes;
        const qint64 id = t.insert(BatchesCompanion::insert(b.productId, b.batchNumber, rest));
        const Batch stored = t.selectOne(BatchesTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueCreate(t, u"Batch"_s, id, payloadOf(stored));
        return id;
    });
}

QCoro::Task<qint64> BatchRepository::createBatch(NewBatch batch) const
{
    return m_db->run([batch = std::move(batch)](DbConnection& c) { return createBatch(c, batch); });
}

bool BatchRepository::updateStatus(DbConnection& c, qint64 batchId, const QString& status)
{
    return c.transaction([&](DbConnection& t) {
        const auto row = t.selectOneOrNull(BatchesTable(), u"WHERE id = ?"_s, {batchId});
        if (!row)
            return false;
        t.execute(u"UPDATE batches SET status = ? WHERE id = ?"_s, {status, batchId});
        // Queued also while the batch has no server id: the push waits for its CREATE
        // and then finds the id, so the new status is not lost to the next pull.
        QJsonObject payload{{u"status"_s, status}};
        if (row->remoteId && !row->remoteId->isEmpty())
            payload.insert(u"remoteId"_s, *row->remoteId);
        SyncHelpers::enqueueUpdate(t, u"BatchStatus"_s, batchId, payload);
        return true;
    });
}

QCoro::Task<bool> BatchRepository::updateStatus(qint64 batchId, QString status) const
{
    return m_db->run([=](DbConnection& c) { return updateStatus(c, batchId, status); });
}

int BatchRepository::deleteBatch(DbConnection& c, qint64 batchId)
{
    return c.transaction([&](DbConnection& t) {
        const auto row = t.selectOneOrNull(BatchesTable(), u"WHERE id = ?"_s, {batchId});
        if (!row)
            return 0;
        const int n = t.execute(u"DELETE FROM batches WHERE id = ?"_s, {batchId});
        QJsonObject payload;
        const bool known = row->remoteId && !row->remoteId->isEmpty();
        if (known)
            payload.insert(u"remoteId"_s, *row->remoteId);
        const bool queued = SyncHelpers::enqueueDelete(t, u"Batch"_s, batchId, payload).has_value();
        // Known to the server, or its CREATE may have reached it (then the DELETE waits
        // for the id): the draws stay. Withdrawn before it left: the draws on it go too.
        if (known)
            SyncHelpers::settleQueuedDrawsOf(t, batchId, row->remoteId);
        else if (!queued)
            SyncHelpers::settleQueuedDrawsOf(t, batchId, std::nullopt);
        return n;
    });
}

QCoro::Task<int> BatchRepository::deleteBatch(qint64 batchId) const
{
    return m_db->run([=](DbConnection& c) { return deleteBatch(c, batchId); });
}

qint64 BatchRepository::sellableFrom(const QDateTime& now)
{
    return BusinessDay::keptFrom(BusinessDay::dayOf(now)).toSecsSinceEpoch();
}

bool BatchRepository::expiresBefore(const Batch& b, const QDate& day)
{
    return b.expiryDate && b.expiryDate->isValid() && BusinessDay::dayOf(*b.expiryDate) < day;
}

bool BatchRepository::expiresSoon(const Batch& b, const QDateTime& now)
{
    // Through the end of the 30th day: the day after it is the first one not counted.
    return expiresBefore(b, BusinessDay::dayOf(now).addDays(31));
}

QString BatchRepository::statusAt(const Batch& b, const QDateTime& now)
{
    if (b.status == u"active"_s && expiresBefore(b, BusinessDay::dayOf(now)))
        return u"expired"_s;
    return b.status;
}

LiveQuery<std::vector<Batch>>* BatchRepository::watchBatches(QObject* parent) const
{
    return m_db->watch(BatchesTable(), u"ORDER BY expiry_date IS NULL, expiry_date, id DESC"_s, {}, parent);
}

BatchExpirySummary BatchRepository::expirySummary(const std::vector<Batch>& batches, const QDateTime& now)
{
    BatchExpirySummary s;
    for (const Batch& b : batches) {
        if (b.status != u"active"_s || !b.expiryDate)
            continue;
        if (statusAt(b, now) == u"expired"_s)
            ++s.expired;
        else if (expiresSoon(b, now))
            ++s.expiringSoon;
    }
    return s;
}

} // namespace brovan
