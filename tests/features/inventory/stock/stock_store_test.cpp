// The stock stores on a real encrypted database file: adjustments with their stock
// changes, movements and outbox row; batches with theirs; the one default warehouse.
#include "core/sync/sync_test_env.h"
#include "features/inventory/data/batch_repository.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/data/warehouse_repository.h"
#include "features/inventory/providers/batch_provider.h"
#include "features/dashboard/domain/dashboard_alerts.h"
#include "core/utils/business_day.h"
#include "support/scoped_time_zone.h"

#include <QTimeZone>

#include <QJsonArray>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace stock_store_test {

using test::wait;

class StockStoreTest : public test::SyncTest {
protected:
    qint64 product(const QString& name, double stock, const QString& remoteId = {})
    {
        return exec(u"INSERT INTO products (name, current_stock, remote_id) VALUES (?, ?, ?)"_s,
            {name, stock, remoteId.isEmpty() ? QVariant() : QVariant(remoteId)});
    }
    double stockOf(qint64 id) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {id}).toDouble(); }
    QJsonObject payload(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    StockService service() { return StockService(StockRepository(*db)); }
};

TEST_F(StockStoreTest, AdjustmentFloorsAtZeroRecordsTheQuantityAsEnteredAndSendsTheCountItLeft)
{
    const qint64 soap = product(u"Soap"_s, 4, u"srv-soap"_s);
    const qint64 rice = product(u"Rice"_s, 7);
    // The soap line was made at 4 and lowers by 10; the rice line was made at 3, and
    // the stock is 7 by the time it is saved.
    wait(service().createAdjustment({{soap, u"Soap"_s, 4, 10, u"decrease"_s}, {rice, u"Rice"_s, 3, 5, u"increase"_s},
                                        {rice, u"Rice"_s, 3, 2, u"damage"_s}},
        u"return"_s, u"  "_s));
    EXPECT_DOUBLE_EQ(stockOf(soap), 0);
    EXPECT_DOUBLE_EQ(stockOf(rice), 10) << "7 + 5, then the second line starts from 12";

    const auto moves = wait(db->query(
        u"SELECT product_id, movement_type, reference_type, reference_no, quantity, stock_before, stock_after "
        u"FROM stock_movements ORDER BY id"_s));
    ASSERT_EQ(moves.size(), 3u);
    const QString number = scalar(u"SELECT adjustment_no FROM stock_adjustments"_s).toString();
    EXPECT_TRUE(number.startsWith(u"ADJ-"_s));
    const auto move = [&](size_t i) {
        QVariantList v;
        for (int k = 0; k < moves[i].size(); ++k)
            v << moves[i].at(k);
        return v;
    };
    EXPECT_EQ(move(0), (QVariantList{soap, u"adjustment"_s, u"adjustment"_s, number, 10.0, 4.0, 0.0}));
    EXPECT_EQ(move(1), (QVariantList{rice, u"adjustment"_s, u"adjustment"_s, number, 5.0, 7.0, 12.0}));
    EXPECT_EQ(move(2), (QVariantList{rice, u"adjustment"_s, u"adjustment"_s, number, 2.0, 12.0, 10.0}));

    EXPECT_EQ(scalar(u"SELECT reason || '|' || notes FROM stock_adjustments"_s).toString(), u"return|  "_s);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM stock_adjustment_items WHERE adjustment_id = "
                     u"(SELECT id FROM stock_adjustments)"_s)
                  .toInt(),
        3);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityType, u"StockAdjustment"_s);
    EXPECT_EQ(payload(rows[0]),
        (QJsonObject{{u"reason"_s, u"other"_s}, {u"adjustmentDate"_s, BusinessDay::today().toString(u"yyyy-MM-dd"_s)},
            {u"items"_s,
                QJsonArray{QJsonObject{{u"productLocalId"_s, soap}, {u"productId"_s, u"srv-soap"_s}, {u"countedQty"_s, 0}},
                    QJsonObject{{u"productLocalId"_s, rice}, {u"countedQty"_s, 12}},
                    QJsonObject{{u"productLocalId"_s, rice}, {u"countedQty"_s, 10}}}}}))
        << "blank notes are not sent; every line is kept, with or without a server id";
}

// The adjustment's date sent is the company's day of the moment it was made, not the
// machine's: a computer at UTC+14 (Kiritimati) for a company at UTC-11 (Pago Pago) is
// 25 hours ahead, so the two days differ at any hour.
TEST_F(StockStoreTest, AnAdjustmentIsDatedOnTheCompanysDay)
{
    const test::ScopedTimeZone machine("Pacific/Kiritimati");
    BusinessDay::applySettings(QVariantMap{{u"timezone"_s, u"Pacific/Pago_Pago"_s}});
    const qint64 soap = product(u"Soap"_s, 4);
    wait(service().createAdjustment({{soap, u"Soap"_s, 4, 1, u"increase"_s}}, u"correction"_s));
    const QDate companyDay = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Pacific/Pago_Pago")).date();
    BusinessDay::applySettings(QVariantMap{{u"timezone"_s, QString::fromLatin1(BusinessDay::defaultZoneId)}});
    ASSERT_NE(QDate::currentDate(), companyDay);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payload(rows[0]).value(u"adjustmentDate"_s).toString(), companyDay.toString(u"yyyy-MM-dd"_s));
}

// Quantities are doubles: an adjustment that takes the stock to nothing leaves nothing,
// not dust that shows "0.0 kg" in stock and is sent as the count.
TEST_F(StockStoreTest, AnAdjustmentThatEmptiesTheStockLeavesNoDust)
{
    const qint64 salt = product(u"Salt"_s, 0.1 + 0.2); // 0.30000000000000004
    const qint64 rice = product(u"Rice"_s, 1);
    std::vector<AdjustmentItem> lines{{salt, u"Salt"_s, 0.3, 0.3, u"decrease"_s}};
    for (int i = 0; i < 10; ++i) // 1 - 10 x 0.1 is 1.39e-16 in doubles
        lines.push_back({rice, u"Rice"_s, 1, 0.1, u"decrease"_s});
    wait(service().createAdjustment(lines, u"correction"_s));
    for (const qint64 id : {salt, rice}) {
        EXPECT_EQ(stockOf(id), 0.0) << id;
        EXPECT_EQ(scalar(u"SELECT stock_after FROM stock_movements WHERE product_id = ? ORDER BY id DESC LIMIT 1"_s, {id})
                      .toDouble(),
            0.0)
            << id;
    }
    const QJsonArray items = payload(outbox().at(0)).value(u"items"_s).toArray();
    EXPECT_EQ(items.at(0).toObject().value(u"countedQty"_s).toDouble(), 0.0);
    EXPECT_EQ(items.last().toObject().value(u"countedQty"_s).toDouble(), 0.0);
}

TEST_F(StockStoreTest, AMissingProductLeavesNothingBehind)
{
    const qint64 soap = product(u"Soap"_s, 4);
    EXPECT_THROW(wait(service().createAdjustment(
                     {{soap, u"Soap"_s, 4, 1, u"increase"_s}, {soap + 99, u"Gone"_s, 0, 1, u"increase"_s}}, u"correction"_s)),
        DatabaseError);
    EXPECT_DOUBLE_EQ(stockOf(soap), 4);
    for (const char* table : {"stock_adjustments", "stock_adjustment_items", "stock_movements", "sync_queues"})
        EXPECT_EQ(scalar(u"SELECT count(*) FROM "_s + QString::fromLatin1(table)).toInt(), 0) << table;
}

TEST_F(StockStoreTest, ReasonsAsTheServerKnowsThem)
{
    const std::pair<const char*, const char*> table[] = {{"correction", "count"}, {"opening_stock", "count"},
        {"damage", "damage"}, {"theft", "theft"}, {"loss", "loss"}, {"expiry", "expiry"}, {"return", "other"},
        {"other", "other"}, {"found on the shelf", "other"}, {"", "other"}};
    for (const auto& [stored, sent] : table)
        EXPECT_EQ(StockRepository::serverReason(QString::fromUtf8(stored)), QString::fromUtf8(sent)) << stored;
}

TEST_F(StockStoreTest, AnAdjustmentWithoutLinesStillQueuesItsHeader)
{
    wait(service().createAdjustment({}, u"other"_s, u" counted "_s));
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payload(rows[0]).value(u"items"_s).toArray().size(), 0);
    EXPECT_EQ(payload(rows[0]).value(u"notes"_s).toString(), u" counted "_s);
}

TEST_F(StockStoreTest, MovementListsByProductNewestFirst)
{
    const qint64 a = product(u"A"_s, 0), b = product(u"B"_s, 0);
    exec(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, quantity, "
         u"stock_before, stock_after, date) VALUES (?, 'A', 'in', 'grn', 'G1', 1, 0, 1, 100), "
         u"(?, 'B', 'in', 'grn', 'G2', 1, 0, 1, 300), (?, 'A', 'out', 'invoice', 'I1', 1, 1, 0, 200)"_s,
        {a, b, a});
    StockRepository repo(*db);
    std::unique_ptr<LiveQuery<std::vector<StockMovement>>> one(repo.watchMovements(a, nullptr));
    std::unique_ptr<LiveQuery<std::vector<StockMovement>>> all(repo.watchMovements(std::nullopt, nullptr));
    ASSERT_TRUE(test::spinUntil([&] { return one->isReady() && all->isReady(); }));
    ASSERT_EQ(one->value().size(), 2u);
    EXPECT_EQ(one->value()[0].referenceNo, u"I1"_s);
    EXPECT_EQ(one->value()[1].referenceNo, u"G1"_s);
    ASSERT_EQ(all->value().size(), 3u);
    EXPECT_EQ(all->value()[0].referenceNo, u"G2"_s);
}

TEST_F(StockStoreTest, BatchWritesAreOneTransactionWithTheirOutboxRows)
{
    const qint64 napa = product(u"Napa"_s, 0);
    BatchRepository repo(*db);
    const qint64 id = wait(repo.createBatch(NewBatch{napa, u"Napa"_s, u"B-1"_s, QDate(2025, 1, 2), QDate(2026, 3, 4), 12, 0, u""_s}));
    EXPECT_EQ(scalar(u"SELECT received_qty || ' ' || current_qty || ' ' || status || ' ' || notes FROM batches"_s).toString(),
        u"12.0 12.0 active "_s);
    auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payload(rows[0]),
        (QJsonObject{{u"productLocalId"_s, napa}, {u"batchNumber"_s, u"B-1"_s}, {u"manufactureDate"_s, u"2025-01-02"_s},
            {u"expiryDate"_s, u"2026-03-04"_s}, {u"receivedQty"_s, 12}}))
        << "no rate of 0, no empty notes";

    // A status change of a batch the server does not know yet is queued all the same.
    EXPECT_TRUE(wait(repo.updateStatus(id, u"recalled"_s)));
    rows = outbox();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].entityType, u"BatchStatus"_s);
    EXPECT_EQ(payload(rows[1]), (QJsonObject{{u"status"_s, u"recalled"_s}}));

    // Deleted before its first push: its CREATE and its status go, nothing is queued.
    EXPECT_EQ(wait(repo.deleteBatch(id)), 1);
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(wait(repo.deleteBatch(id)), 0);
    EXPECT_FALSE(wait(repo.updateStatus(id, u"active"_s)));

    // A batch the server knows queues its status with the id, and a DELETE.
    const qint64 known = wait(repo.createBatch(NewBatch{napa, u"Napa"_s, u"B-2"_s, {}, {}, 3, 2.5, u"shelf 4"_s}));
    exec(u"UPDATE batches SET remote_id = 'srv-b' WHERE id = ?"_s, {known});
    exec(u"UPDATE sync_queues SET is_synced = 1, status = 'synced'"_s);
    wait(repo.updateStatus(known, u"expired"_s));
    EXPECT_EQ(wait(repo.deleteBatch(known)), 1);
    rows = wait(db->select(db->syncQueues(), u"WHERE is_synced = 0 ORDER BY id"_s));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(payload(rows[0]), (QJsonObject{{u"status"_s, u"expired"_s}, {u"remoteId"_s, u"srv-b"_s}}));
    EXPECT_EQ(rows[1].operation, u"DELETE"_s);
    EXPECT_EQ(payload(rows[1]).value(u"remoteId"_s).toString(), u"srv-b"_s);
}

// Draws queued on a batch that is then deleted: a batch the server never knew leaves
// them (a draw on it alone goes), a known one gives them its server id.
TEST_F(StockStoreTest, DeletingABatchSettlesTheDrawsQueuedOnIt)
{
    const qint64 p = product(u"Napa"_s, 0);
    BatchRepository repo(*db);
    const qint64 unknown = wait(repo.createBatch(NewBatch{p, u"Napa"_s, u"U"_s, QDate(2025, 1, 1), QDate(2025, 1, 1), 2, 0, {}}));
    const qint64 known = wait(repo.createBatch(NewBatch{p, u"Napa"_s, u"K"_s, {}, QDate(2025, 2, 1), 5, 0, {}}));
    exec(u"UPDATE batches SET remote_id = 'srv-k' WHERE id = ?"_s, {known});
    exec(u"DELETE FROM sync_queues WHERE local_id = ? AND entity_type = 'Batch'"_s, {known});
    wait(db->transaction([p](DbConnection& c) { BatchRepository::consumeFromBatches(c, p, 3); })); // 2 from U, 1 from K
    wait(db->transaction([p](DbConnection& c) { BatchRepository::consumeFromBatches(c, p, 1); })); // 1 from K
    EXPECT_EQ(wait(repo.deleteBatch(unknown)), 1);
    auto draws = wait(db->select(db->syncQueues(), u"WHERE entity_type = 'BatchConsume' ORDER BY id"_s));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(payload(draws[0]).value(u"items"_s).toArray(),
        (QJsonArray{QJsonObject{{u"batchLocalId"_s, known}, {u"take"_s, 1}}}));
    EXPECT_EQ(wait(repo.deleteBatch(known)), 1);
    draws = wait(db->select(db->syncQueues(), u"WHERE entity_type = 'BatchConsume' ORDER BY id"_s));
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(payload(draws[1]).value(u"items"_s).toArray(),
        (QJsonArray{QJsonObject{{u"batchLocalId"_s, known}, {u"batchId"_s, u"srv-k"_s}, {u"take"_s, 1}}}));
    // Pushed, the draw goes with the server id although the batch is gone here.
    push();
    const auto sent = standIn.records("/inventory/batches/consume");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body.value(u"items"_s).toArray(), (QJsonArray{QJsonObject{{u"batchId"_s, u"srv-k"_s}, {u"take"_s, 1}}}));
}

TEST_F(StockStoreTest, BatchListAndExpirySummary)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), BusinessDay::zone());
    const auto batch = [](qint64 id, std::optional<QDateTime> expiry, const char* status = "active") {
        Batch b;
        b.id = id;
        b.expiryDate = expiry;
        b.status = QString::fromLatin1(status);
        return b;
    };
    // Expiry is a day: yesterday's batch is expired, one that expired an hour ago today
    // sells to the day's end and is expiring soon, as are ones 29 and 30 days ahead; 31
    // days ahead is in neither figure, and so are the recalled and the undated.
    const std::vector<Batch> list{batch(1, now.addDays(-1)), batch(2, now.addSecs(-3600)), batch(3, now.addDays(29)),
        batch(4, now.addDays(30)), batch(5, now.addDays(-1), "recalled"), batch(6, std::nullopt), batch(7, now.addDays(31))};
    EXPECT_EQ(BatchRepository::expirySummary(list, now), (BatchExpirySummary{1, 3}));

    const qint64 p = product(u"P"_s, 0);
    BatchRepository repo(*db);
    for (const auto& [number, expiry] : std::vector<std::pair<QString, std::optional<QDate>>>{
             {u"none"_s, std::nullopt}, {u"late"_s, QDate(2025, 5, 1)}, {u"early-1"_s, QDate(2025, 4, 1)},
             {u"early-2"_s, QDate(2025, 4, 1)}})
        wait(repo.createBatch(NewBatch{p, u"P"_s, number, {}, expiry, 1, 0, {}}));
    std::unique_ptr<LiveQuery<std::vector<Batch>>> live(repo.watchBatches(nullptr));
    ASSERT_TRUE(test::spinUntil([&] { return live->isReady(); }));
    QStringList order;
    for (const Batch& b : live->value())
        order << b.batchNumber;
    EXPECT_EQ(order, (QStringList{u"early-2"_s, u"early-1"_s, u"late"_s, u"none"_s}));
}

// The dashboard's expiry alert opens the batch list: both count the same batches as
// expiring soon, the expiry days from today through 30 days ahead, and the list's tiles
// say so, for batches kept as the shop's day start on a machine in any zone.
TEST_F(StockStoreTest, TheBatchListAndTheDashboardCountTheSameBatchesExpiringSoon)
{
    struct Case {
        int days; // the expiry day, from today
        const char* tone;
    };
    const Case cases[] = {{-1, "expired"}, {0, "soon"}, {29, "soon"}, {30, "soon"}, {31, "fine"}};
    for (const char* zone : {"Asia/Dhaka", "UTC", "America/St_Johns"}) {
        const test::ScopedTimeZone machine(zone);
        const QDate today(2025, 3, 1);
        const QDateTime now = BusinessDay::startOf(today).addSecs(13 * 3600);
        std::vector<Batch> list;
        std::vector<BatchAlertRow> alerts;
        for (const Case& c : cases) {
            Batch b;
            b.id = qint64(list.size()) + 1;
            b.status = u"active"_s;
            b.expiryDate = BusinessDay::startOf(today.addDays(c.days));
            SCOPED_TRACE(testing::Message() << zone << ", expiring in " << c.days << " days");
            EXPECT_EQ(BatchListController::tone(b, now), QString::fromLatin1(c.tone));
            list.push_back(b);
            alerts.push_back({b.status, b.expiryDate});
        }
        const BatchExpirySummary summary = BatchRepository::expirySummary(list, now);
        int dashExpired = 0;
        int dashSoon = 0;
        for (const AlertBadge& badge : batchExpiryAlerts(alerts, now))
            (badge.level == AlertLevel::overdue ? dashExpired : dashSoon) = badge.count;
        EXPECT_EQ(summary, (BatchExpirySummary{1, 3})) << zone;
        EXPECT_EQ(summary.expired, dashExpired) << zone;
        EXPECT_EQ(summary.expiringSoon, dashSoon) << zone;
    }
}

// Any sequence of saves leaves at most one default; a save that fails midway (its outbox
// row refused after the old default was cleared) changes nothing.
TEST_F(StockStoreTest, OneDefaultWarehouseAfterAnySequenceOfSaves)
{
    WarehouseRepository repo(*db);
    std::mt19937 rng(20261216);
    std::vector<qint64> ids;
    bool defaultSaved = false;
    for (int step = 0; step < 60; ++step) {
        const bool makeDefault = rng() % 2 == 0;
        const bool failing = rng() % 5 == 0;
        const QString before = scalar(u"SELECT group_concat(id || ':' || is_default) FROM warehouses"_s).toString();
        // The outbox refuses both ways an edit reaches it: a row of its own, or folded into
        // the record's CREATE while that is unsent.
        if (failing) {
            exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
            exec(u"CREATE TEMP TRIGGER refuse_outbox_fold BEFORE UPDATE ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
        }
        try {
            if (ids.empty() || rng() % 3 == 0)
                ids.push_back(wait(repo.createWarehouse(u"W"_s + QString::number(step), u""_s, makeDefault)));
            else
                wait(repo.updateWarehouse(ids[rng() % ids.size()], u"W"_s + QString::number(step), u"x"_s, makeDefault));
            EXPECT_FALSE(failing) << "step " << step;
            defaultSaved = defaultSaved || makeDefault;
        } catch (const DatabaseError&) {
            EXPECT_TRUE(failing) << "step " << step;
            EXPECT_EQ(scalar(u"SELECT group_concat(id || ':' || is_default) FROM warehouses"_s).toString(), before)
                << "a failed save changes nothing";
        }
        if (failing) {
            exec(u"DROP TRIGGER refuse_outbox"_s);
            exec(u"DROP TRIGGER refuse_outbox_fold"_s);
        }
        const int defaults = scalar(u"SELECT count(*) FROM warehouses WHERE is_default = 1"_s).toInt();
        EXPECT_LE(defaults, 1) << "step " << step;
    }
    ASSERT_TRUE(defaultSaved);
}

TEST_F(StockStoreTest, WarehouseEditsQueueWhatChanged)
{
    WarehouseRepository repo(*db);
    const qint64 a = wait(repo.createWarehouse(u"Main"_s, u""_s, true));
    EXPECT_EQ(payload(outbox().back()), (QJsonObject{{u"name"_s, u"Main"_s}, {u"isDefault"_s, true}}));
    EXPECT_EQ(scalar(u"SELECT location FROM warehouses WHERE id = ?"_s, {a}).toString(), u""_s);
    const qint64 b = wait(repo.createWarehouse(u"Godown"_s, u"Mirpur"_s, false));
    exec(u"UPDATE warehouses SET remote_id = 'srv-g', is_synced = 1 WHERE id = ?"_s, {b});
    exec(u"DELETE FROM sync_queues"_s);

    EXPECT_TRUE(wait(repo.updateWarehouse(b, u"Godown"_s, u"Mirpur"_s, false)));
    EXPECT_TRUE(outbox().empty()) << "nothing changed, nothing queued";
    // Keeping the default on the default clears nothing; the new default clears the old.
    EXPECT_TRUE(wait(repo.updateWarehouse(a, u"Main shop"_s, u""_s, true)));
    EXPECT_EQ(payload(outbox().back()), (QJsonObject{{u"name"_s, u"Main shop"_s}}));
    EXPECT_TRUE(wait(repo.updateWarehouse(b, u"Godown"_s, u"Mirpur"_s, true)));
    EXPECT_EQ(payload(outbox().back()), (QJsonObject{{u"isDefault"_s, true}, {u"remoteId"_s, u"srv-g"_s}}));
    EXPECT_EQ(scalar(u"SELECT group_concat(id || ':' || is_default || ':' || is_synced) FROM warehouses ORDER BY id"_s).toString(),
        QString::number(a) + u":0:0,"_s + QString::number(b) + u":1:1"_s);
    // Taking the mark away leaves no default at all.
    EXPECT_TRUE(wait(repo.updateWarehouse(b, u"Godown"_s, u"Mirpur"_s, false)));
    EXPECT_EQ(scalar(u"SELECT count(*) FROM warehouses WHERE is_default = 1"_s).toInt(), 0);
    EXPECT_FALSE(wait(repo.updateWarehouse(b + 50, u"x"_s, u""_s, false)));
}

} } // namespace brovan::stock_store_test
