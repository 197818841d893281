#include "features/pharmacy/data/pharmacy_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/statement.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/business_day.h"
#include "core/utils/rounding.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PharmacyRepository PharmacyRepository::forCurrentDatabase()
{
    return PharmacyRepository(databaseProvider());
}

QJsonObject PharmacyRepository::batchPayload(const PharmacyBatch& row)
{
    QJsonObject p;
    if (row.remoteId)
        p.insert(u"remoteId"_s, *row.remoteId);
    p.insert(u"productLocalId"_s, row.productId);
    p.insert(u"batchNumber"_s, row.batchNumber);
    // Written without an offset, so in the company's wall time, as the server reads it.
    p.insert(u"expiryDate"_s, BusinessDay::wallTime(row.expiryDate).toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s));
    p.insert(u"quantity"_s, row.quantity);
    p.insert(u"mrp"_s, row.mrp);
    p.insert(u"costPrice"_s, row.costPrice);
    return p;
}

qint64 PharmacyRepository::createBatch(DbConnection& c, const PharmacyBatchesCompanion& batch)
{
    return c.transaction([&](DbConnection& t) {
        const qint64 id = t.insert(batch);
        const PharmacyBatch stored = t.selectOne(PharmacyBatchesTable(), u"WHERE id = ?"_s, {id});
        // Only the stock column: no movement row, no outbox row of the product. The sum
        // without its binary dust, as the stock ledger keeps it (a product 0.3 short that
        // takes batches of 0.1 and 0.2 holds nothing, not 2.8e-17). A product gone here
        // keeps the batch without a stock to raise.
        const auto stock = t.query(u"SELECT current_stock FROM products WHERE id = ?"_s, {stored.productId});
        if (!stock.empty())
            t.execute(u"UPDATE products SET current_stock = ? WHERE id = ?"_s,
                {Rounding::dropQuantityDust(stock.front().at(0).toDouble() + stored.quantity), stored.productId});
        SyncHelpers::enqueueCreate(t, u"PharmacyBatch"_s, id, batchPayload(stored));
        return id;
    });
}

QCoro::Task<qint64> PharmacyRepository::createBatch(PharmacyBatchesCompanion batch) const
{
    return m_db->run([batch = std::move(batch)](DbConnection& c) { return createBatch(c, batch); });
}

LiveQuery<std::vector<PharmacyBatch>>* PharmacyRepository::watchBatches(QObject* parent) const
{
    return m_db->watch(PharmacyBatchesTable(), u"ORDER BY expiry_date, id"_s, {}, parent);
}

QString PharmacyRepository::expiringBatchesTail()
{
    // "quantity > 0" as the partial index has it: SQLite takes the index only for a query
    // that states its condition in the same words. The index holds every column in this
    // order, so the rows come out of it without a table lookup or a sort.
    return u"WHERE expiry_date < ? AND quantity > 0 ORDER BY expiry_date, id"_s;
}

std::vector<PharmacyBatch> PharmacyRepository::expiringBatches(DbConnection& c, int days, const QDateTime& now)
{
    const qint64 limit = now.toSecsSinceEpoch() + qint64(days) * 24 * 3600;
    return c.select(PharmacyBatchesTable(), expiringBatchesTail(), {limit});
}

QCoro::Task<std::vector<PharmacyBatch>> PharmacyRepository::getExpiringBatches(int days) const
{
    const QDateTime now = Platform::clock().now();
    return m_db->run([days, now](DbConnection& c) { return expiringBatches(c, days, now); });
}

ExpiringBatchLine ExpiringBatchLines::at(size_t i) const
{
    const Row& r = m_rows[i];
    const char* texts = m_texts.constData() + r.textAt;
    return {r.id, QString::fromUtf8(texts, r.nameSize), QString::fromUtf8(texts + r.nameSize, r.batchSize),
        QDateTime::fromSecsSinceEpoch(r.expirySecs), r.quantity, r.mrp};
}

void ExpiringBatchLines::append(qint64 id, QByteArrayView productName, QByteArrayView batchNumber, qint64 expirySecs,
    double quantity, double mrp)
{
    m_rows.push_back({id, expirySecs, quantity, mrp, m_texts.size(), int(productName.size()), int(batchNumber.size())});
    m_texts.append(productName).append(batchNumber);
}

namespace {

qint64 expiryLimit(int days, const QDateTime& now)
{
    return now.toSecsSinceEpoch() + qint64(days) * 24 * 3600;
}

qint64 countExpiringOn(DbConnection& c, qint64 limit)
{
    Statement st = c.prepare(u"SELECT COUNT(*) FROM pharmacy_batches "_s + PharmacyRepository::expiringBatchesTail());
    st.bindAll({limit});
    return st.step() ? st.readInt64(0, u"count") : qint64(0);
}

} // namespace

ExpiringBatchLines PharmacyRepository::expiringLines(DbConnection& c, int days, const QDateTime& now)
{
    const qint64 limit = expiryLimit(days, now);
    ExpiringBatchLines out;
    Statement st = c.prepare(u"SELECT id, product_name, batch_number, expiry_date, quantity, mrp FROM pharmacy_batches "_s
        + expiringBatchesTail());
    st.bindAll({limit});
    while (st.step())
        out.append(st.readInt64(0, u"id"), st.readUtf8(1, u"product_name"), st.readUtf8(2, u"batch_number"),
            st.readInt64(3, u"expiry_date"), st.readDouble(4, u"quantity"), st.readDouble(5, u"mrp"));
    return out;
}

QCoro::Task<ExpiringBatchLines> PharmacyRepository::getExpiringLines(int days) const
{
    const QDateTime now = Platform::clock().now();
    return m_db->run([days, now](DbConnection& c) { return expiringLines(c, days, now); });
}

QCoro::Task<qint64> PharmacyRepository::countExpiring(int days) const
{
    const qint64 limit = expiryLimit(days, Platform::clock().now());
    return m_db->run([limit](DbConnection& c) { return countExpiringOn(c, limit); });
}

PharmacyService PharmacyService::forCurrentDatabase()
{
    return PharmacyService(PharmacyRepository::forCurrentDatabase());
}

QCoro::Task<qint64> PharmacyService::addBatch(QString batchNumber, QDateTime expiry, Product product, double costPrice,
    double mrp, double quantity) const
{
    PharmacyBatchesCompanion rest;
    rest.quantity = quantity;
    rest.receivedQuantity = quantity;
    rest.mrp = mrp;
    rest.costPrice = costPrice;
    return m_repository.createBatch(PharmacyBatchesCompanion::insert(product.id, product.name, batchNumber, expiry, rest));
}

qint64 pharmacyDaysLeft(const QDateTime& expiry, const QDateTime& now)
{
    // Integer division cuts toward zero: 12 hours either side is 0, 25 hours past is -1.
    return (expiry.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / (24LL * 3600 * 1000);
}

} // namespace brovan
