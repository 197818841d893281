#include "trade_test_env.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"

#include "features/pharmacy/data/pharmacy_repository.h"
#include "features/pharmacy/providers/pharmacy_controllers.h"
#include "platform/platform.h"
#include "support/latin_figures.h"
#include "support/qml_harness.h"
#include "support/scoped_time_zone.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThread>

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
    // A moment at the shop's 14:35:20, sent as the shop's wall time in any machine zone.
    const QDateTime expiry(QDate(2027, 3, 5), QTime(14, 35, 20), BusinessDay::zone());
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

// A batch's expiry goes without an offset, so in the company's wall time (Dhaka, UTC+6)
// on a machine in any zone: the moment 14:35:20 UTC is 20:35:20 there, and a day picked
// on the calendar (the machine's midnight) stays that day.
TEST_F(PharmacyTest, TheExpirySentIsTheCompanysWallTimeOnAMachineInUtc)
{
    const test::ScopedTimeZone machine("UTC");
    const qint64 p = product(u"Napa"_s, 20, u"prd-9"_s);
    const PharmacyService service{PharmacyRepository(*database)};
    test::wait(service.addBatch(u"B-1"_s, QDateTime(QDate(2027, 3, 5), QTime(14, 35, 20), Qt::UTC), productRow(database, p), 8, 12, 5));
    test::wait(service.addBatch(u"B-2"_s, QDateTime(QDate(2027, 3, 5), QTime(0, 0)), productRow(database, p), 8, 12, 5));
    const auto rows = outbox(u"PharmacyBatch"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(payloadOf(rows[0]).value(u"expiryDate"_s).toString(), u"2027-03-05T20:35:20.000"_s);
    EXPECT_EQ(payloadOf(rows[1]).value(u"expiryDate"_s).toString(), u"2027-03-05T00:00:00.000"_s);
}

// Batches that bring an oversold product (0.3 short, as the server's stock said) back to
// nothing leave nothing in stock, as the stock ledger keeps a sum: not the binary rest of
// -0.3 + 0.1 + 0.2, which the product list would count as in stock.
TEST_F(PharmacyTest, BatchesThatMakeUpAShortfallLeaveNoBinaryRestInStock)
{
    const qint64 p = product(u"Napa"_s, -0.3, u"prd-9"_s);
    const PharmacyService service{PharmacyRepository(*database)};
    const QDateTime expiry = Platform::clock().now().addDays(90);
    test::wait(service.addBatch(u"B-1"_s, expiry, productRow(database, p), 8, 12, 0.1));
    test::wait(service.addBatch(u"B-2"_s, expiry, productRow(database, p), 8, 12, 0.2));
    EXPECT_EQ(productRow(database, p).currentStock, 0.0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM products WHERE id = ? AND current_stock > 0"_s, {p}).toInt(), 0);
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

// The expiry screen: the stocked batches of the next 90 days, expired ones first, each
// with its days left cut toward zero. Batches sharing an expiry read alike, and a reload
// in another zone gives that zone's dates.
TEST_F(PharmacyTest, ExpiryScreenListsNinetyDaysWithTheirDaysLeftInEveryZone)
{
    const qint64 p = product(u"Napa"_s, 0, u"prd-9"_s);
    const qint64 now = Platform::clock().now().toSecsSinceEpoch();
    ASSERT_EQ(now, 1700000000); // 2023-11-14 22:13:20 UTC
    const qint64 day = 86400;
    struct Batch {
        const char* number;
        qint64 expiry;
        double quantity;
    };
    const Batch batches[] = {{"forty-five", now + 45 * day, 4}, {"twenty-a", now + 20 * day + 60, 2},
        {"empty", now - day, 0}, {"three-ago", now - 3 * day, 5}, {"ninety-one", now + 91 * day, 5},
        {"eighty-nine", now + 89 * day + 23 * 3600, 1}, {"twenty-b", now + 20 * day + 60, 3},
        {"half-day-ago", now - 12 * 3600, 1}};
    test::wait(database->run([&](DbConnection& c) {
        for (const Batch& b : batches)
            c.execute(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity, "
                      u"received_quantity, mrp) VALUES (?, 'Napa', ?, ?, ?, ?, 12)"_s,
                {p, QString::fromLatin1(b.number), b.expiry, b.quantity, b.quantity});
    }));
    struct Shown {
        const char* batch;
        qint64 days;
        const char* tone;
        const char* date; // the expiry's day, the company's (Asia/Dhaka, UTC+6), in every machine zone
        const char* suffix;
    };
    const Shown shown[] = {{"three-ago", -3, "destructive", "12-11-2023", " (Expired)"},
        {"half-day-ago", 0, "warning", "14-11-2023", "  (0 days left)"},
        {"twenty-a", 20, "warning", "05-12-2023", "  (20 days left)"},
        {"twenty-b", 20, "warning", "05-12-2023", "  (20 days left)"},
        {"forty-five", 45, "success", "30-12-2023", " "},
        {"eighty-nine", 89, "success", "13-02-2024", " "}};

    const QByteArray zoneBefore = qgetenv("TZ");
    const QString language = Localization::instance().language();
    Localization::instance().setLanguage(u"en"_s);
    PharmacyExpiryController screen;
    for (const char* zone : {"Asia/Dhaka", "America/St_Johns"}) {
        qputenv("TZ", zone);
        tzset();
        // A local date-time made before the change of zone would read as another instant.
        platform->clock->set(QDateTime::fromSecsSinceEpoch(now));
        screen.reload();
        ASSERT_TRUE(test::spinUntil([&] { return !screen.loading(); }));
        EXPECT_TRUE(screen.loadError().isEmpty()) << screen.loadError().toStdString();
        ASSERT_EQ(screen.count(), int(std::size(shown))) << zone;
        EXPECT_TRUE(screen.row(screen.count()).isEmpty());
        EXPECT_TRUE(screen.row(-1).isEmpty());
        for (size_t i = 0; i < std::size(shown); ++i) {
            const QVariantMap tile = screen.row(int(i));
            const Shown& want = shown[i];
            SCOPED_TRACE(testing::Message() << zone << " " << want.batch);
            EXPECT_TRUE(tile.value(u"stockLine"_s).toString().startsWith(u"Batch: "_s + QString::fromLatin1(want.batch) + u" "_s));
            EXPECT_EQ(tile.value(u"daysLeft"_s).toLongLong(), want.days);
            EXPECT_EQ(tile.value(u"tone"_s).toString(), QString::fromLatin1(want.tone));
            EXPECT_EQ(tile.value(u"expiryLine"_s).toString(),
                u"Expiry: "_s + QString::fromLatin1(want.date) + QString::fromLatin1(want.suffix));
        }
    }
    Localization::instance().setLanguage(language);
    qputenv("TZ", zoneBefore);
    tzset();
}

// The expiring read comes out of the stocked batches' partial index alone; the same rows,
// in the same order, as a plain scan of the table sorted afterwards, whatever the zone.
TEST_F(PharmacyTest, ExpiringReadGivesThePlainScansRowsInEveryZone)
{
    const qint64 p = product(u"Napa"_s, 0, u"prd-9"_s);
    const qint64 nowSecs = QDateTime(QDate(2026, 3, 8), QTime(1, 30), Qt::UTC).toSecsSinceEpoch();
    const qint64 day = 86400;
    const qint64 limit = nowSecs + 30 * day;
    struct Batch {
        const char* number;
        qint64 expiry;
        double quantity;
    };
    const Batch batches[] = {
        {"tie-1", nowSecs + 3 * day, 2},
        {"at-limit", limit, 5},             // the limit itself is outside
        {"expired-stocked", nowSecs - 7 * day, 5},
        {"expired-empty", nowSecs - 7 * day, 0},
        {"before-limit", limit - 1, 5},
        {"fraction", nowSecs + 10 * day, 0.25},
        {"negative", nowSecs + 4 * day, -1}, // a server's oversold batch holds no stock
        {"epoch", 0, 3},                     // read back as itself, not taken for a missing value
        {"far", nowSecs + 400 * day, 9},
        {"tie-2", nowSecs + 3 * day, 1},     // after tie-1 by id
        {"drained", nowSecs + 5 * day, 6},
        {"refilled", nowSecs + 6 * day, 0},
    };
    test::wait(database->transaction([&](DbConnection& c) {
        for (const Batch& b : batches)
            c.execute(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity, "
                      u"received_quantity, mrp, cost_price) VALUES (?, 'Napa', ?, ?, ?, 6, 12.5, 9.75)"_s,
                {p, QString::fromLatin1(b.number), b.expiry, b.quantity});
        // Later changes move batches out of the index and into it, as a pulled change would.
        c.execute(u"UPDATE pharmacy_batches SET quantity = 0 WHERE batch_number = 'drained'"_s);
        c.execute(u"UPDATE pharmacy_batches SET quantity = 4, remote_id = 'srv-r', is_synced = 1, created_at = 1700000000 "
                  u"WHERE batch_number = 'refilled'"_s);
    }));
    const auto numbers = [](const std::vector<PharmacyBatch>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.batchNumber;
        return out.join(u',');
    };
    const QByteArray before = qgetenv("TZ");
    // 1700000000 is 22:13:20 UTC: the rows give the local time of the zone they were read in.
    const std::pair<const char*, QString> zones[] = {{"Asia/Dhaka", u"04:13:20"_s}, {"America/St_Johns", u"18:43:20"_s}};
    for (const auto& [zone, localCreated] : zones) {
        qputenv("TZ", zone);
        tzset();
        const QDateTime now = QDateTime::fromSecsSinceEpoch(nowSecs);
        const auto [read, plain] = test::wait(database->run([&](DbConnection& c) {
            return std::pair(PharmacyRepository::expiringBatches(c, 30, now),
                c.select(PharmacyBatchesTable(),
                    u"NOT INDEXED WHERE expiry_date < ? AND quantity > 0 ORDER BY expiry_date, id"_s, {limit}));
        }));
        EXPECT_EQ(numbers(read), u"epoch,expired-stocked,tie-1,tie-2,refilled,fraction,before-limit"_s) << zone;
        EXPECT_TRUE(read == plain) << zone;
        ASSERT_EQ(read.size(), 7u);
        const PharmacyBatch& refilled = read[4];
        EXPECT_EQ(refilled.remoteId, u"srv-r"_s);
        EXPECT_TRUE(refilled.isSynced);
        EXPECT_EQ(refilled.createdAt.toSecsSinceEpoch(), 1700000000);
        EXPECT_EQ(refilled.createdAt.toString(u"HH:mm:ss"_s), localCreated) << zone;
        EXPECT_EQ(refilled.productId, p);
        EXPECT_DOUBLE_EQ(refilled.quantity, 4);
        EXPECT_DOUBLE_EQ(refilled.receivedQuantity, 6);
        EXPECT_DOUBLE_EQ(refilled.mrp, 12.5);
        EXPECT_DOUBLE_EQ(refilled.costPrice, 9.75);
        EXPECT_EQ(read[0].expiryDate.toSecsSinceEpoch(), 0);
        // The expiry list's lines are the same batches in the same order, with the fields it shows.
        const auto lines = test::wait(database->run([&](DbConnection& c) { return PharmacyRepository::expiringLines(c, 30, now); }));
        ASSERT_EQ(lines.size(), read.size()) << zone;
        for (size_t i = 0; i < lines.size(); ++i) {
            const ExpiringBatchLine line = lines.at(i);
            EXPECT_EQ(lines.id(i), read[i].id);
            EXPECT_EQ(line.id, read[i].id);
            EXPECT_EQ(line.productName, read[i].productName);
            EXPECT_EQ(line.batchNumber, read[i].batchNumber);
            EXPECT_EQ(line.expiryDate, read[i].expiryDate);
            EXPECT_EQ(line.expiryDate.toString(u"HH:mm:ss"_s), read[i].expiryDate.toString(u"HH:mm:ss"_s));
            EXPECT_DOUBLE_EQ(line.quantity, read[i].quantity);
            EXPECT_DOUBLE_EQ(line.mrp, read[i].mrp);
        }
    }
    qputenv("TZ", before);
    tzset();

    // Served by the index alone: no table lookup per batch, no sort. A column added to the
    // table and not to the index would send the read back to the table.
    QString plan;
    const QString sql = DbConnection::selectSql(PharmacyBatchesTable().meta(), PharmacyRepository::expiringBatchesTail());
    for (const SqlRow& r : test::wait(database->query(u"EXPLAIN QUERY PLAN "_s + sql)))
        plan += r.value(u"detail"_s).toString() + u'\n';
    EXPECT_TRUE(plan.contains(u"USING COVERING INDEX idx_pharmacy_batches_expiry_date_id_remote_id_product_id_"
                              "product_name_batch_number_quantity_received_quantity_mrp_cost_price_is_synced_created_at"_s))
        << plan.toStdString();
    EXPECT_FALSE(plan.contains(u"TEMP B-TREE"_s)) << plan.toStdString();
}

// The expiry screen keeps its batches' texts as read and decodes a tile's when it is
// asked for: Bengali names and numbers (several bytes a letter), empty and long ones,
// side by side, give every tile exactly as the whole row gives it, in either language.
TEST_F(PharmacyTest, ExpiryScreenTilesOfBengaliBatchesAreTheWholeRowsTiles)
{
    const qint64 p = product(u"নাপা"_s, 0, u"prd-9"_s);
    const qint64 now = Platform::clock().now().toSecsSinceEpoch();
    const qint64 day = 86400;
    const QString longName = QString(u"প্যারাসিটামল ৫০০ মি.গ্রা. "_s).repeated(20);
    struct Batch {
        QString product;
        QString number;
        qint64 expiry;
        double quantity;
    };
    const Batch batches[] = {{u"নাপা এক্সট্রা"_s, u"ব্যাচ-১২৩"_s, now - 2 * day, 7},
        {u"সেকলো ২০"_s, u""_s, now + 5 * day, 3}, {u""_s, u"খ-০০৯"_s, now + 6 * day, 1},
        {longName, u"B-7"_s, now + 40 * day, 12}, {u"Napa"_s, u"ঔষধ/৭"_s, now + 41 * day, 2},
        {u"এমোক্সিসিলিন"_s, u"ক"_s, now + 100 * day, 5}};
    test::wait(database->run([&](DbConnection& c) {
        for (const Batch& b : batches)
            c.execute(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity, "
                      u"received_quantity, mrp) VALUES (?, ?, ?, ?, ?, ?, 12.5)"_s,
                {p, b.product, b.number, b.expiry, b.quantity, b.quantity});
    }));
    const QString language = Localization::instance().language();
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        Localization::instance().setLanguage(lang);
        PharmacyExpiryController screen;
        ASSERT_TRUE(test::spinUntil([&] { return !screen.loading(); }));
        const QDateTime at = Platform::clock().now();
        const auto whole = test::wait(PharmacyRepository(*database).getExpiringBatches(90));
        ASSERT_EQ(whole.size(), 5u);
        ASSERT_EQ(screen.count(), 5);
        for (int i = 0; i < screen.count(); ++i) {
            const QVariantMap tile = screen.row(i);
            EXPECT_EQ(tile, pharmacyBatchTile(whole[size_t(i)], at)) << i;
            EXPECT_EQ(tile.value(u"productName"_s).toString(), batches[i].product) << i;
            EXPECT_TRUE(tile.value(u"stockLine"_s).toString().contains(batches[i].number)) << i;
        }
    }
    Localization::instance().setLanguage(language);
}

// The batch tile of the hub and the expiry list, on a Bengali page: the stock, the expiry
// date and its days left in Bengali digits; the batch number is the record's own text.
TEST_F(PharmacyTest, BatchTileOnABengaliPageShowsItsFiguresInBengaliDigits)
{
    const QString language = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    PharmacyBatch b;
    b.productName = u"নাপা"_s;
    b.batchNumber = u"N-1"_s;
    b.quantity = 40;
    b.mrp = 12;
    const QDateTime now = QDateTime::currentDateTime();
    b.expiryDate = now.addDays(10);
    const QVariantMap tile = pharmacyBatchTile(b, now);
    auto engine = test::makeEngine();
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"PharmacyBatchTile"_s), {{u"batch"_s, tile}});
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* item = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(item);
    item->setSize({600, 86});
    test::spinFor(20);
    const QStringList latin = test::latinFigures(item, {b.batchNumber});
    EXPECT_TRUE(latin.isEmpty()) << latin.join(u'\n').toStdString();
    // What is kept for the record stays plain.
    EXPECT_EQ(tile.value(u"stockLine"_s).toString(), u"ব্যাচ: N-1 - স্টক: 40"_s);
    Localization::instance().setLanguage(language);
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

// The banner's count read for a session that ended while it ran (a sign-out, another
// company) is that session's file's: the hub does not show it in the next.
TEST_F(PharmacyTest, TheBannerShowsNoCountOfASessionThatEndedWhileItWasRead)
{
    // Long enough for the steps below to come first even on a busy machine.
    QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(2000); });
    PharmacyHubController hub;
    QSignalSpy banner(&hub, &PharmacyHubController::bannerChanged);
    ScopeTicket::endSession();
    test::wait(std::move(slow));
    test::spinFor(200);
    EXPECT_EQ(banner.size(), 0);
    EXPECT_EQ(hub.expiringCount(), -1);
}

// The expiry list read from a file that was put away while the read ran (another
// company's, a reset) holds that file's batches: the screen shows none of them.
TEST_F(PharmacyTest, TheExpiryListShowsNoBatchesOfAFilePutAwayWhileItWasRead)
{
    const qint64 p = product(u"Napa"_s, 0, u"prd-9"_s);
    const qint64 soon = Platform::clock().now().toSecsSinceEpoch() + 5 * 86400;
    test::wait(database->run([&](DbConnection& c) {
        c.execute(u"INSERT INTO pharmacy_batches (product_id, product_name, batch_number, expiry_date, quantity, "
                  u"received_quantity, mrp) VALUES (?, 'Napa', 'B-1', ?, 3, 3, 12)"_s,
            {p, soon});
    }));
    // Long enough for the steps below to come first even on a busy machine.
    QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(2000); });
    PharmacyExpiryController screen;
    ASSERT_TRUE(screen.loading());
    DbEpoch::advance();
    test::wait(std::move(slow));
    ASSERT_TRUE(test::spinUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.count(), 0);
    EXPECT_TRUE(screen.row(0).isEmpty());
    EXPECT_TRUE(screen.loadError().isEmpty());

    // Read again in the file now open, the list is that file's.
    screen.reload();
    ASSERT_TRUE(test::spinUntil([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.count(), 1);
}

// The sheet holds its product by local id. When the rows it was chosen from go (a reset
// that empties the file, another company's file), the same id names another product
// there, or none: the sheet lets the choice go and books no batch on it until a product
// is chosen from the list then offered. The row kept here under the same id stands for
// that other product.
TEST_F(PharmacyTest, ADatabaseChangeLetsTheChosenProductGo)
{
    grantOnly({u"pharmacy.batch.manage"_s});
    const qint64 p = product(u"Napa"_s, 20, u"prd-9"_s, 120.4);
    AddPharmacyBatchController sheet;
    QSignalSpy dropped(&sheet, &AddPharmacyBatchController::choiceDropped);
    ASSERT_TRUE(test::spinUntil([&] { return !sheet.productsLoading(); }));
    sheet.choose();
    DbEpoch::advance();
    EXPECT_EQ(dropped.size(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return !sheet.productsLoading(); }));
    EXPECT_FALSE(test::wait(sheet.submitAsync(p, u"B"_s, sheet.defaultExpiry(), u"10"_s, u"12"_s, u""_s)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM pharmacy_batches"_s).toInt(), 0);

    sheet.choose();
    EXPECT_TRUE(test::wait(sheet.submitAsync(p, u"B"_s, sheet.defaultExpiry(), u"10"_s, u"12"_s, u""_s)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM pharmacy_batches"_s).toInt(), 1);
}

} // namespace pharmacy_test
} // namespace brovan
