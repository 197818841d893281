#include "trade_test_env.h"

#include "core/l10n/localization.h"

#include "features/pharmacy/data/pharmacy_repository.h"
#include "features/pharmacy/providers/pharmacy_controllers.h"
#include "platform/platform.h"

#include <cstdlib>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace pharmacy_test {

using test::TradeTest;
using test::SyncStandIn;

using PharmacyTest = TradeTest;

Product productRow(AppDatabase* db, qint64 id)
{
    return test::wait(db->selectOne(ProductsTable(), u"WHERE id = ?"_s, {id}));
}

TEST_F(PharmacyTest, BatchRaisesTheStockAndQueuesItsCreateTogether)
{
    const qint64 p = product(u"Napa"_s, 20, u"prd-9"_s);
    const QDateTime expiry(QDate(2027, 3, 5), QTime(14, 35, 20));
    const qint64 id = test::wait(PharmacyService(PharmacyRepository(*database)).addBatch(u"B-1"_s, expiry, productRow(database, p), 8, 12, 50));
    EXPECT_DOUBLE_EQ(productRow(database, p).currentStock, 70);
    const auto b = test::wait(database->selectOne(PharmacyBatchesTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_DOUBLE_EQ(b.quantity, 50);
    EXPECT_DOUBLE_EQ(b.receivedQuantity, 50);
    EXPECT_EQ(b.productName, u"Napa"_s);
    EXPECT_FALSE(b.isSynced);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM stock_movements"_s).toInt(), 0);
    const auto rows = outbox(u"PharmacyBatch"_s);
    ASSERT_EQ(rows.size(), 1u);
    const QJsonObject payload = payloadOf(rows[0]);
    EXPECT_FALSE(payload.contains(u"remoteId"_s));
    EXPECT_EQ(payload.value(u"expiryDate"_s).toString(), u"2027-03-05T14:35:20.000"_s);
    EXPECT_TRUE(outbox(u"Product"_s).empty()); // no product edit is queued

    // Pushed, the server has the product's id; the echo keeps the local name.
    pushAll();
    const auto stored = standIn.records("/pharmacy/batches");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].body.value(u"productId"_s).toString(), u"prd-9"_s);
    EXPECT_FALSE(stored[0].body.contains(u"productLocalId"_s));
    pullAll();
    EXPECT_EQ(value(u"SELECT product_name FROM pharmacy_batches WHERE id = ?"_s, {id}).toString(), u"Napa"_s);
    EXPECT_EQ(value(u"SELECT is_synced FROM pharmacy_batches WHERE id = ?"_s, {id}).toInt(), 1);
}

TEST_F(PharmacyTest, FailedBatchLeavesStockAndOutboxAsTheyWere)
{
    const qint64 p = product(u"Napa"_s, 20, u"prd-9"_s);
    test::wait(database->run([](DbConnection& c) {
        c.execute(u"CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'full'); END"_s);
    }));
    EXPECT_ANY_THROW(test::wait(PharmacyService(PharmacyRepository(*database)).addBatch(u"B-1"_s,
        QDateTime::currentDateTime().addDays(90), productRow(database, p), 8, 12, 50)));
    EXPECT_DOUBLE_EQ(productRow(database, p).currentStock, 20);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM pharmacy_batches"_s).toInt(), 0);
    // A batch of 0 leaves the stock's value alone and is still queued.
    test::wait(database->run([](DbConnection& c) { c.execute(u"DROP TRIGGER refuse_queue"_s); }));
    test::wait(PharmacyService(PharmacyRepository(*database)).addBatch(u""_s, QDateTime::currentDateTime().addDays(9),
        productRow(database, p), 0, 0, 0));
    EXPECT_DOUBLE_EQ(productRow(database, p).currentStock, 20);
    EXPECT_EQ(outbox(u"PharmacyBatch"_s).size(), 1u);
}

TEST_F(PharmacyTest, BatchOfAnOfflineProductIsPushedOnlyWithTheProductsServerId)
{
    const qint64 p = product(u"Seclo"_s, 0);
    test::wait(PharmacyService(PharmacyRepository(*database)).addBatch(u"S-1"_s, QDateTime::currentDateTime().addDays(200),
        productRow(database, p), 5, 7, 30));
    standIn.inject(SyncStandIn::Fault{"POST", "/inventory/products", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    pushAll();
    EXPECT_TRUE(standIn.records("/pharmacy/batches").empty());
    pushAll();
    const auto products = standIn.records("/inventory/products");
    const auto batches = standIn.records("/pharmacy/batches");
    ASSERT_EQ(products.size(), 1u);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].body.value(u"productId"_s).toString().toStdString(), products[0].id);
}

struct DaysCase {
    qint64 offsetSecs;
    qint64 days;
    const char* tone;
    const char* suffix;
};

TEST_F(PharmacyTest, DaysLeftAreElapsedTimeCutTowardZeroInEveryZone)
{
    const DaysCase cases[] = {{12 * 3600, 0, "warning", " (0 days left)"}, {-12 * 3600, 0, "warning", " (0 days left)"},
        {-25 * 3600, -1, "destructive", "(Expired)"}, {-3 * 86400, -3, "destructive", "(Expired)"},
        {20 * 86400 + 60, 20, "warning", " (20 days left)"}, {45 * 86400, 45, "success", ""}};
    const char* zones[] = {"Asia/Dhaka", "America/New_York"};
    const QByteArray before = qgetenv("TZ");
    const QString language = Localization::instance().language();
    Localization::instance().setLanguage(u"en"_s);
    for (const char* zone : zones) {
        qputenv("TZ", zone);
        tzset();
        const QDateTime now(QDate(2026, 3, 8), QTime(1, 30)); // near midnight, where calendar days would differ
        for (const DaysCase& c : cases) {
            PharmacyBatch b;
            b.productName = u"Napa"_s;
            b.batchNumber = u"N-1"_s;
            b.quantity = 4.6;
            b.expiryDate = now.addSecs(c.offsetSecs);
            const QVariantMap tile = pharmacyBatchTile(b, now);
            EXPECT_EQ(tile.value(u"daysLeft"_s).toLongLong(), c.days) << zone << " " << c.offsetSecs;
            EXPECT_EQ(tile.value(u"tone"_s).toString(), QString::fromLatin1(c.tone)) << zone << " " << c.offsetSecs;
            EXPECT_TRUE(tile.value(u"expiryLine"_s).toString().endsWith(QString::fromLatin1(c.suffix)))
                << tile.value(u"expiryLine"_s).toString().toStdString();
            EXPECT_EQ(tile.value(u"stockLine"_s).toString(), u"Batch: N-1 - Stock: 5"_s);
        }
    }
    // The same lines in Bengali.
    Localization::instance().setLanguage(u"bn"_s);
    PharmacyBatch bn;
    bn.batchNumber = u"N-1"_s;
    bn.quantity = 5;
    const QDateTime now(QDate(2026, 3, 8), QTime(12, 0));
    bn.expiryDate = now.addDays(-3);
    EXPECT_EQ(pharmacyBatchTile(bn, now).value(u"stockLine"_s).toString(), u"ব্যাচ: N-1 - স্টক: 5"_s);
    EXPECT_TRUE(pharmacyBatchTile(bn, now).value(u"expiryLine"_s).toString().endsWith(u"(মেয়াদ শেষ)"_s));
    Localization::instance().setLanguage(language);
    qputenv("TZ", before);
    tzset();
}

TEST_F(PharmacyTest, ExpiringListsHoldStockedBatchesBeforeTheLimitEarliestFirst)
{
    const qint64 p = product(u"Napa"_s, 0, u"prd-9"_s);
    const QDateTime now = Platform::clock().now();
    const auto add = [&](const QString& number, qint64 secs, double qty) {
        test::wait(PharmacyService(PharmacyRepository(*database)).addBatch(number, now.addSecs(secs), productRow(database, p), 1, 1, qty));
    };
    add(u"late"_s, 31 * 86400, 5);
    add(u"old-empty"_s, -7 * 86400, 0);
    add(u"old"_s, -7 * 86400, 5);
    add(u"edge"_s, 30 * 86400 - 3600, 5);
    add(u"ninety"_s, 60 * 86400, 5);
    const auto names = [](const std::vector<PharmacyBatch>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.batchNumber;
        return out.join(u',');
    };
    EXPECT_EQ(names(test::wait(PharmacyRepository(*database).getExpiringBatches(30))), u"old,edge"_s);
    EXPECT_EQ(names(test::wait(PharmacyRepository(*database).getExpiringBatches(90))), u"old,edge,late,ninety"_s);

    // The hub's banner is read once; the grid follows every batch, empty ones too.
    PharmacyHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return hub.expiringCount() >= 0 && hub.count() == 5; }));
    EXPECT_EQ(hub.expiringCount(), 2);
    add(u"soon"_s, 5 * 86400, 5);
    ASSERT_TRUE(test::spinUntil([&] { return hub.count() == 6; }));
    EXPECT_EQ(hub.expiringCount(), 2);
}

TEST_F(PharmacyTest, AddBatchSheetNeedsTheRightAndReadableFigures)
{
    const qint64 p = product(u"Napa"_s, 20, u"prd-9"_s, 120.4);
    AddPharmacyBatchController sheet;
    ASSERT_TRUE(test::spinUntil([&] { return !sheet.productsLoading(); }));
    ASSERT_EQ(sheet.products().size(), 1);
    const QDateTime expiry = sheet.defaultExpiry();
    EXPECT_FALSE(test::wait(sheet.submitAsync(p, u"B"_s, expiry, u"abc"_s, u"12"_s, u""_s))); // refused, not 0
    grantOnly({u"inventory.stock.view"_s});
    EXPECT_FALSE(sheet.canManage());
    EXPECT_FALSE(test::wait(sheet.submitAsync(p, u"B"_s, expiry, u"10"_s, u"12"_s, u""_s)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM pharmacy_batches"_s).toInt(), 0);
    grantOnly({u"pharmacy.batch.manage"_s});
    EXPECT_TRUE(test::wait(sheet.submitAsync(p, u" B "_s, expiry, u"১০"_s, u"12"_s, u""_s)));
    EXPECT_EQ(value(u"SELECT batch_number || ':' || quantity FROM pharmacy_batches"_s).toString(), u"B:10.0"_s);
}

} // namespace pharmacy_test
} // namespace brovan
