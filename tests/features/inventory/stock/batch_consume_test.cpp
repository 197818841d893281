// Drawing sold quantities from a product's batches, earliest expiry first, on a real
// encrypted database file: the order, the depleted mark, the one outbox row naming the
// draws, and the caller's transaction owning all of it.
#include "core/sync/sync_test_env.h"
#include "core/database/db_transaction.h"
#include "features/inventory/data/batch_repository.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"
#include "support/scoped_time_zone.h"

#include <QDateTime>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace batch_consume_test {

using test::wait;

struct BatchSeed {
    qint64 id;
    std::optional<QDate> expiry;
    double qty;
    const char* status = "active";
};
struct BatchAfter {
    qint64 id;
    double qty;
    const char* status;
};
struct Draw {
    qint64 batch;
    double take;
};
struct ConsumeCase {
    const char* name;
    std::vector<BatchSeed> batches;
    double quantity;
    double uncovered;
    std::vector<BatchAfter> after;
    std::vector<Draw> draws; // in drawing order; empty: nothing queued
};

class BatchConsumeTest : public test::SyncTest, public ::testing::WithParamInterface<ConsumeCase> {
protected:
    qint64 productId = 0;
    void SetUp() override
    {
        SyncTest::SetUp();
        productId = exec(u"INSERT INTO products (name, current_stock) VALUES ('Napa', 100)"_s);
        // Another product's batch, earliest of all, which no draw may touch.
        exec(u"INSERT INTO batches (id, product_id, batch_number, expiry_date, received_qty, current_qty) "
             u"VALUES (1, ?, 'OTHER', ?, 9, 9)"_s,
            {productId + 1, QDateTime(QDate(2020, 1, 1), QTime(0, 0)).toSecsSinceEpoch()});
    }
    void seed(const BatchSeed& b)
    {
        exec(u"INSERT INTO batches (id, product_id, batch_number, expiry_date, received_qty, current_qty, status) "
             u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {b.id, productId, u"B"_s + QString::number(b.id),
                b.expiry ? QVariant(QDateTime(*b.expiry, QTime(0, 0)).toSecsSinceEpoch()) : QVariant(),
                b.qty, b.qty, QString::fromLatin1(b.status)});
    }
    std::pair<double, QString> batch(qint64 id)
    {
        const auto rows = wait(db->query(u"SELECT current_qty, status FROM batches WHERE id = ?"_s, {id}));
        return {rows.at(0).at(0).toDouble(), rows.at(0).at(1).toString()};
    }
};

TEST_P(BatchConsumeTest, DrawsEarliestExpiryFirst)
{
    const ConsumeCase& k = GetParam();
    for (const BatchSeed& b : k.batches)
        seed(b);
    const double uncovered = wait(db->transaction(
        [pid = productId, q = k.quantity](DbConnection& c) { return BatchRepository::consumeFromBatches(c, pid, q); }));
    EXPECT_DOUBLE_EQ(uncovered, k.uncovered);
    for (const BatchAfter& a : k.after) {
        const auto [qty, status] = batch(a.id);
        EXPECT_DOUBLE_EQ(qty, a.qty) << "batch " << a.id;
        EXPECT_EQ(status, QString::fromLatin1(a.status)) << "batch " << a.id;
    }
    EXPECT_EQ(batch(1), (std::pair<double, QString>{9.0, u"active"_s})) << "another product's batch";

    const auto rows = outbox();
    if (k.draws.empty()) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].entityType, u"BatchConsume"_s);
    EXPECT_EQ(rows[0].localId, k.draws.front().batch) << "queued under the first batch drawn from";
    EXPECT_FALSE(rows[0].clientRequestId.value_or(QString()).isEmpty());
    QJsonArray expected;
    for (const Draw& d : k.draws)
        expected.append(QJsonObject{{u"batchLocalId"_s, d.batch}, {u"take"_s, d.take}});
    EXPECT_EQ(QJsonDocument::fromJson(rows[0].payload.toUtf8()).object(), (QJsonObject{{u"items"_s, expected}}));
}

const QDate kMar1(2025, 3, 1);
const QDate kMar10(2025, 3, 10);

INSTANTIATE_TEST_SUITE_P(Cases, BatchConsumeTest,
    ::testing::Values(
        // Equal expiry dates go oldest batch first; the undated batch waits for the rest.
        ConsumeCase{"expiry_then_id_undated_last", {{5, kMar10, 4}, {9, kMar1, 4}, {2, std::nullopt, 4}, {7, kMar1, 4}},
            10, 0, {{7, 0, "depleted"}, {9, 0, "depleted"}, {5, 2, "active"}, {2, 4, "active"}},
            {{7, 4}, {9, 4}, {5, 2}}},
        ConsumeCase{"more_than_the_batches_hold", {{3, kMar1, 3}}, 5, 2, {{3, 0, "depleted"}}, {{3, 3}}},
        ConsumeCase{"exact_quantity_depletes", {{3, kMar1, 4}, {4, kMar10, 4}}, 4, 0,
            {{3, 0, "depleted"}, {4, 4, "active"}}, {{3, 4}}},
        ConsumeCase{"undated_drawn_when_dated_run_out", {{2, std::nullopt, 5}, {6, kMar10, 1}}, 3, 0,
            {{6, 0, "depleted"}, {2, 3, "active"}}, {{6, 1}, {2, 2}}},
        // Only active batches with stock are drawn from, whatever they hold.
        ConsumeCase{"inactive_batches_untouched",
            {{2, kMar1, 5, "recalled"}, {3, kMar1, 5, "expired"}, {4, kMar1, 5, "depleted"}, {5, kMar10, 0}}, 4, 4,
            {{2, 5, "recalled"}, {3, 5, "expired"}, {4, 5, "depleted"}, {5, 0, "active"}}, {}},
        ConsumeCase{"no_batches", {}, 6, 6, {}, {}},
        ConsumeCase{"zero_quantity", {{3, kMar1, 4}}, 0, 0, {{3, 4, "active"}}, {}},
        ConsumeCase{"negative_quantity", {{3, kMar1, 4}}, -2, 0, {{3, 4, "active"}}, {}},
        // 0.1 + 0.2 drawn as 0.3 leaves no dust behind that keeps the batch "active".
        ConsumeCase{"fractions_leave_no_dust", {{3, kMar1, 0.1}, {4, kMar10, 0.2}}, 0.3, 0,
            {{3, 0, "depleted"}, {4, 0, "depleted"}}, {{3, 0.1}, {4, 0.3 - 0.1}}}),
    [](const ::testing::TestParamInfo<ConsumeCase>& info) { return std::string(info.param.name); });

// A batch past its expiry day is never drawn by the rule: it is sold through the end of
// that day, so today's batch is still fresh and yesterday's is expired; only when the
// shop sells expired stock is the rest drawn from them, earliest first.
TEST_F(BatchConsumeTest, NeverDrawsPastTheExpiryDate)
{
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    struct Dated {
        qint64 id;
        int days; // expiry, from today
        double qty;
    };
    struct ExpiryCase {
        const char* name;
        std::vector<Dated> batches;
        double quantity;
        bool sellExpired;
        const char* refusedBatch; // the batch named, or empty
        std::vector<Draw> draws;
    };
    const ExpiryCase cases[] = {
        {"todays_before_later", {{2, -1, 4}, {3, 0, 4}, {4, 1, 4}}, 3, false, "", {{3, 3}}},
        {"fresh_covers_exactly", {{2, -1, 4}, {4, 1, 4}}, 4, false, "", {{4, 4}}},
        {"only_expired_left", {{2, -2, 4}, {3, -1, 4}}, 1, false, "B2", {}},
        {"fresh_short_rest_expired", {{2, -1, 4}, {4, 1, 2}}, 3, false, "B2", {}},
        {"shop_sells_expired", {{2, -1, 4}, {3, 0, 4}, {4, 1, 2}}, 7, true, "", {{3, 4}, {4, 2}, {2, 1}}},
    };
    for (const ExpiryCase& k : cases) {
        exec(u"DELETE FROM batches WHERE product_id = ?"_s, {productId});
        exec(u"DELETE FROM sync_queues"_s);
        for (const Dated& b : k.batches)
            seed({b.id, today.addDays(b.days), b.qty});
        std::optional<QString> refused;
        try {
            wait(db->transaction([pid = productId, q = k.quantity, all = k.sellExpired](DbConnection& c) {
                return BatchRepository::consumeFromBatches(c, pid, q, all);
            }));
        } catch (const ExpiredStockRefusal& r) {
            refused = r.stock().batchNumber;
            EXPECT_EQ(r.stock().productName, u"Napa"_s) << k.name;
            EXPECT_TRUE(r.text().contains(r.stock().batchNumber)) << k.name;
        }
        EXPECT_EQ(refused.value_or(QString()), QString::fromLatin1(k.refusedBatch)) << k.name;
        const auto rows = outbox();
        QJsonArray expected;
        for (const Draw& d : k.draws)
            expected.append(QJsonObject{{u"batchLocalId"_s, d.batch}, {u"take"_s, d.take}});
        if (k.draws.empty()) {
            EXPECT_TRUE(rows.empty()) << k.name << ": a refused draw takes nothing";
            for (const Dated& b : k.batches)
                EXPECT_DOUBLE_EQ(batch(b.id).first, b.qty) << k.name;
        } else {
            ASSERT_EQ(rows.size(), 1u) << k.name;
            EXPECT_EQ(QJsonDocument::fromJson(rows[0].payload.toUtf8()).object(), (QJsonObject{{u"items"_s, expected}})) << k.name;
        }
    }
}

// The expiry day is the company's (Dhaka here), whatever zone the machine runs in, and
// the batch sells until that day ends. A batch kept as the server writes a day (its start
// in the company's zone) and one kept as a date picked here (the machine's midnight)
// read alike. The batch expires on 17 December; 18:00 UTC is midnight in Dhaka.
TEST_F(BatchConsumeTest, SoldThroughTheEndOfItsExpiryDay)
{
    const QDate expiry(2026, 12, 17);
    struct DayCase {
        const char* name;
        const char* machineZone;
        const char* nowUtc;
        bool sellable;
    };
    const DayCase cases[] = {
        {"expiry_day_starts", "Asia/Dhaka", "2026-12-16T18:00:00Z", true},
        {"ten_in_the_morning", "Asia/Dhaka", "2026-12-17T04:00:00Z", true},
        {"last_minute", "Asia/Dhaka", "2026-12-17T17:59:00Z", true},
        {"next_day", "Asia/Dhaka", "2026-12-17T18:00:00Z", false},
        {"day_before_ends", "Asia/Dhaka", "2026-12-16T17:59:00Z", true},
        // The machine in UTC: its own day is still the 17th at 18:30, the shop's is the 18th.
        {"utc_last_minute", "UTC", "2026-12-17T17:59:00Z", true},
        {"utc_shop_day_over", "UTC", "2026-12-17T18:30:00Z", false},
        // West of UTC: at ten in the morning in Dhaka the machine still has the 16th.
        {"west_ten_in_the_morning", "America/New_York", "2026-12-17T04:00:00Z", true},
        {"west_shop_day_over", "America/New_York", "2026-12-17T20:00:00Z", false},
        // East of the company: the machine's midnight of the 17th is 21:00 on the 16th in Dhaka.
        {"east_last_minute", "Asia/Tokyo", "2026-12-17T17:59:00Z", true},
        {"east_shop_day_over", "Asia/Tokyo", "2026-12-17T18:00:00Z", false},
    };
    for (const DayCase& k : cases) {
        const test::ScopedTimeZone machine(k.machineZone);
        platform->clock->set(QDateTime::fromString(QString::fromLatin1(k.nowUtc), Qt::ISODate));
        const QDateTime serverKept = BusinessDay::startOf(expiry);
        const QDateTime pickedKept(expiry, QTime(0, 0));
        for (const auto& [form, kept] : {std::pair{"server", serverKept}, std::pair{"picked", pickedKept}}) {
            SCOPED_TRACE(std::string(k.name) + " / kept as " + form);
            exec(u"DELETE FROM batches WHERE product_id = ?"_s, {productId});
            exec(u"DELETE FROM sync_queues"_s);
            exec(u"INSERT INTO batches (id, product_id, batch_number, expiry_date, received_qty, current_qty) "
                 u"VALUES (5, ?, 'B5', ?, 4, 4)"_s,
                {productId, kept.toSecsSinceEpoch()});
            Batch b;
            b.status = u"active"_s;
            b.expiryDate = QDateTime::fromSecsSinceEpoch(kept.toSecsSinceEpoch());
            EXPECT_EQ(BatchRepository::statusAt(b, Platform::clock().now()), k.sellable ? u"active"_s : u"expired"_s);
            bool refused = false;
            try {
                wait(db->transaction([pid = productId](DbConnection& c) { return BatchRepository::consumeFromBatches(c, pid, 1); }));
            } catch (const ExpiredStockRefusal&) {
                refused = true;
            }
            EXPECT_EQ(refused, !k.sellable);
            EXPECT_DOUBLE_EQ(batch(5).first, k.sellable ? 3 : 4);
        }
    }
}

// The sale that draws is the transaction: when it fails after the draw, the batches
// and the outbox row go with it.
using BatchConsumeTxTest = test::SyncTest;

TEST_F(BatchConsumeTxTest, RollsBackWithTheCallersTransaction)
{
    const qint64 product = exec(u"INSERT INTO products (name, current_stock) VALUES ('Napa', 10)"_s);
    exec(u"INSERT INTO batches (product_id, batch_number, received_qty, current_qty) VALUES (?, 'B1', 4, 4)"_s, {product});
    double uncovered = -1;
    EXPECT_THROW(wait(db->transaction([product, &uncovered](DbConnection& c) {
        c.execute(u"UPDATE products SET current_stock = current_stock - 4 WHERE id = ?"_s, {product});
        uncovered = BatchRepository::consumeFromBatches(c, product, 4);
        throw std::runtime_error("the invoice failed");
    })),
        std::runtime_error);
    EXPECT_DOUBLE_EQ(uncovered, 0.0);
    EXPECT_EQ(scalar(u"SELECT current_qty || ' ' || status FROM batches"_s).toString(), u"4.0 active"_s);
    EXPECT_DOUBLE_EQ(scalar(u"SELECT current_stock FROM products"_s).toDouble(), 10.0);
    EXPECT_TRUE(outbox().empty());

    // The executor form joins an asynchronous transaction the same way.
    uncovered = -1;
    EXPECT_THROW(wait(db->transactionAsync([product, &uncovered](DbTransaction& tx) -> QCoro::Task<void> {
        uncovered = co_await BatchRepository::consumeFromBatches(tx, product, 3);
        throw std::runtime_error("the invoice failed");
    })),
        std::runtime_error);
    EXPECT_DOUBLE_EQ(uncovered, 0.0);
    EXPECT_EQ(scalar(u"SELECT current_qty FROM batches"_s).toDouble(), 4.0);
    EXPECT_TRUE(outbox().empty());

    // Committed, it stays.
    wait(db->transactionAsync([product](DbTransaction& tx) -> QCoro::Task<void> {
        co_await BatchRepository::consumeFromBatches(tx, product, 3);
    }));
    EXPECT_EQ(scalar(u"SELECT current_qty FROM batches"_s).toDouble(), 1.0);
    EXPECT_EQ(outbox().size(), 1u);
}

} } // namespace brovan::batch_consume_test
