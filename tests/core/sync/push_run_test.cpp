#include "core/l10n/localization.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/status/stuck_reason.h"
#include "core/sync/sync_test_env.h"

#include <QRegularExpression>
#include <atomic>
#include <memory>
#include <sqlite3.h>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class PushRunTest : public SyncTest {
protected:
    qint64 customer(const QString& name, const QString& zone = {})
    {
        return exec(u"INSERT INTO customers (name, area_zone) VALUES (?, ?)"_s, {name, zone.isEmpty() ? QVariant() : zone});
    }
    QString remoteIdOf(const QString& table, qint64 id)
    {
        return scalar(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString();
    }
    // Every write asked for so far has been announced. A write's caller goes on as soon as
    // the write is done; its tablesChanged comes in a later event, and on a busy machine
    // the worker may post it long after: one that trails behind is not the next step's.
    // The worker runs jobs in order, so an empty job's answer comes after the
    // announcements of the jobs before it.
    void writesAnnounced() { wait(db->run([](DbConnection&) { })); }
};

// The order they were queued, whatever their dates say: a clock set back gives a newer
// row an older date (this test expected the dates' order before).
TEST_F(PushRunTest, RowsGoInTheOrderTheyWereQueuedWhateverTheirDates)
{
    const qint64 a = queue(u"CREATE"_s, u"Product"_s, 1, {{u"name"_s, u"a"_s}});
    const qint64 b = queue(u"CREATE"_s, u"Product"_s, 2, {{u"name"_s, u"b"_s}});
    const qint64 c = queue(u"CREATE"_s, u"Product"_s, 3, {{u"name"_s, u"c"_s}});
    exec(u"UPDATE sync_queues SET created_at = 100 WHERE id IN (?, ?)"_s, {b, c});
    exec(u"UPDATE sync_queues SET created_at = 200 WHERE id = ?"_s, {a});

    const SyncResult r = push();
    EXPECT_EQ(r, (SyncResult{3, 0, std::nullopt}));
    const auto sent = pushes();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json()[u"name"_s].toString(), u"a"_s);
    EXPECT_EQ(sent[1].json()[u"name"_s].toString(), u"b"_s);
    EXPECT_EQ(sent[2].json()[u"name"_s].toString(), u"c"_s);
    for (const SyncQueue& row : outbox()) {
        EXPECT_EQ(row.status, u"synced"_s);
        EXPECT_TRUE(row.isSynced);
        EXPECT_TRUE(row.syncedAt);
    }
}

TEST_F(PushRunTest, ServerFailuresBackOffTwoFourEightSixteenSecondsThenFail)
{
    const qint64 id = queue(u"UPDATE"_s, u"Product"_s, 1, {{u"remoteId"_s, u"p-1"_s}, {u"name"_s, u"x"_s}});
    standIn.seedRecord("/inventory/products", "p-1");
    // Five answered 500: four back-offs, then the retry limit.
    standIn.inject({"PATCH", "/inventory/products", 500, QJsonObject{{u"message"_s, u"db down"_s}}, 0, false, PushRules::retryLimit});
    const qint64 expectedDelays[] = {2000, 4000, 8000, 16000};
    for (int n = 1; n <= 4; ++n) {
        const qint64 start = platform->clock->nowMs();
        EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt})) << "attempt " << n;
        const SyncQueue row = outboxRow(id);
        EXPECT_EQ(row.status, u"pending"_s);
        EXPECT_EQ(row.retryCount, n);
        EXPECT_EQ(row.lastError.value_or(QString()), u"db down (500)"_s);
        EXPECT_EQ(service->backoffUntilMs(id).value_or(0) - start, expectedDelays[n - 1]);
        // While the back-off runs the row is neither attempted nor counted.
        const size_t before = pushes().size();
        platform->clock->advanceMs(expectedDelays[n - 1] - 1);
        EXPECT_EQ(push(), (SyncResult{}));
        EXPECT_EQ(pushes().size(), before);
        platform->clock->advanceMs(1);
    }
    push();
    const SyncQueue row = outboxRow(id);
    EXPECT_EQ(row.status, u"failed"_s);
    EXPECT_EQ(row.retryCount, PushRules::retryLimit);
    EXPECT_FALSE(service->backoffUntilMs(id));
    // A failed row waits for a retry; retryFailed sends it again at once.
    const size_t before = pushes().size();
    EXPECT_EQ(push(), (SyncResult{}));
    EXPECT_EQ(pushes().size(), before);
    EXPECT_EQ(push(true), (SyncResult{1, 0, std::nullopt}));
    EXPECT_EQ(outboxRow(id).status, u"synced"_s);
}

TEST(PushRulesTest, BackoffDoublesFromTwoSecondsAndIsCapped)
{
    EXPECT_EQ(PushRules::backoffDelayMs(0), 0);
    EXPECT_EQ(PushRules::backoffDelayMs(1), 2000);
    EXPECT_EQ(PushRules::backoffDelayMs(4), 16000);
    EXPECT_EQ(PushRules::backoffDelayMs(8), 256000);
    EXPECT_EQ(PushRules::backoffDelayMs(9), 300000);
    EXPECT_EQ(PushRules::backoffDelayMs(40), 300000);
}

struct StatusCase {
    int status;
    int expectRetries;
    const char* expectStatus;
};

class PushStatusTest : public PushRunTest, public ::testing::WithParamInterface<StatusCase> { };

TEST_P(PushStatusTest, AClientErrorFailsAtOnceExceptTheRetryableOnes)
{
    const StatusCase& k = GetParam();
    const qint64 id = queue(u"UPDATE"_s, u"Product"_s, 1, {{u"remoteId"_s, u"p-1"_s}});
    standIn.inject({"PATCH", "", k.status, QJsonObject{{u"message"_s, QJsonArray{u"name is required"_s, u"price < 0"_s}}}});
    push();
    const SyncQueue row = outboxRow(id);
    EXPECT_EQ(row.retryCount, k.expectRetries);
    EXPECT_EQ(row.status, QString::fromLatin1(k.expectStatus));
    EXPECT_EQ(row.lastError.value_or(QString()), u"name is required · price < 0 ("_s + QString::number(k.status) + u')');
}

INSTANTIATE_TEST_SUITE_P(Statuses, PushStatusTest,
    ::testing::Values(StatusCase{400, PushRules::refusedCount, "failed"}, StatusCase{422, PushRules::refusedCount, "failed"},
        StatusCase{404, PushRules::refusedCount, "failed"},
        StatusCase{401, 1, "pending"}, StatusCase{408, 1, "pending"}, StatusCase{429, 1, "pending"},
        StatusCase{503, 1, "pending"}),
    [](const auto& info) { return "Http" + std::to_string(info.param.status); });

TEST_F(PushRunTest, UnansweredRequestsAreCountedWithAFixedText)
{
    server.stop();
    const qint64 id = queue(u"CREATE"_s, u"Product"_s, 1, {});
    // Nothing reached the server: the run says offline, not "0 uploaded".
    SyncResult offline = SyncService::offlineResult();
    offline.failed = 1;
    EXPECT_EQ(push(), offline);
    EXPECT_TRUE(offline.offline);
    EXPECT_EQ(outboxRow(id).lastError.value_or(QString()), u"সার্ভারে সংযোগ করা যায়নি"_s);
    EXPECT_EQ(outboxRow(id).retryCount, 1);
}

TEST_F(PushRunTest, ADeleteAnswered404IsDoneAndNeverSentAgain)
{
    const qint64 id = queue(u"DELETE"_s, u"Product"_s, 1, {{u"remoteId"_s, u"gone-1"_s}});
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    EXPECT_EQ(outboxRow(id).status, u"synced"_s);
    ASSERT_EQ(pushes().size(), 1u);
    EXPECT_EQ(pushes()[0].method, "DELETE");
    EXPECT_EQ(pushes()[0].rawPath, "/api/inventory/products/gone-1");
}

TEST_F(PushRunTest, OfflineTheRunReportsItAndTouchesNothing)
{
    const qint64 id = queue(u"CREATE"_s, u"Product"_s, 1, {});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {id});
    platform->connectivity->setOnline(false);
    writesAnnounced();
    QSignalSpy writes(db.get(), &AppDatabase::tablesChanged);
    const SyncResult r = push(true);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.failed, 0);
    EXPECT_TRUE(r.message == Localization::instance().t(u"auto.no_internet_connection"_s)) << r.message.value_or(u"-"_s).toStdString();
    writesAnnounced();
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(outboxRow(id).status, u"failed"_s);
    EXPECT_TRUE(pushes().empty());
}

// The claim of the row sent next shares the commit of the row before it: a run commits
// the file once per row and once for its first claim. A row whose record is held behind
// a failure is not claimed with anything: it stays waiting, never marked as being sent.
TEST_F(PushRunTest, EachRowSentCostsOneCommitAndAHeldRowIsNeverClaimed)
{
    for (int i = 1; i <= 3; ++i)
        queue(u"CREATE"_s, u"Product"_s, i, {{u"name"_s, u"p"_s + QString::number(i)}});
    auto commits = std::make_shared<std::atomic<int>>(0);
    const auto countCommits = [this](std::atomic<int>* n) {
        wait(db->run([n](DbConnection& c) {
            sqlite3_commit_hook(c.handle(), n ? +[](void* k) { ++*static_cast<std::atomic<int>*>(k); return 0; } : nullptr, n);
        }));
    };
    countCommits(commits.get());
    EXPECT_EQ(push(), (SyncResult{3, 0, std::nullopt}));
    countCommits(nullptr);
    EXPECT_EQ(commits->load(), 4);
    EXPECT_EQ(pushes().size(), 3u);

    standIn.seedRecord("/inventory/products", "p-9");
    const qint64 first = queue(u"UPDATE"_s, u"Product"_s, 9, {{u"remoteId"_s, u"p-9"_s}, {u"name"_s, u"a"_s}});
    const qint64 behind = queue(u"UPDATE"_s, u"Product"_s, 9, {{u"remoteId"_s, u"p-9"_s}, {u"name"_s, u"b"_s}});
    const qint64 other = queue(u"CREATE"_s, u"Product"_s, 10, {{u"name"_s, u"c"_s}});
    standIn.inject({"PATCH", "", 500, QJsonObject{{u"message"_s, u"db down"_s}}});
    EXPECT_EQ(push(), (SyncResult{1, 1, std::nullopt}));
    EXPECT_EQ(outboxRow(first).status, u"pending"_s);
    EXPECT_EQ(outboxRow(behind).status, u"pending"_s);
    EXPECT_EQ(outboxRow(other).status, u"synced"_s);
}

TEST_F(PushRunTest, RowsInBackOffCostNoWrites)
{
    for (int i = 0; i < 20; ++i)
        queue(u"CREATE"_s, u"Product"_s, i + 1, {});
    standIn.inject({"POST", "", 500, QJsonObject{}, 0, false, 20});
    push();
    spinFor(20);
    writesAnnounced();
    QSignalSpy writes(db.get(), &AppDatabase::tablesChanged);
    EXPECT_EQ(push(), (SyncResult{}));
    spinFor(20);
    writesAnnounced(); // a write of this run is counted however late it is announced
    EXPECT_EQ(writes.count(), 0);
}

// A run reads the rows in back-off without their payloads; a push of everything that
// clears the back-offs while that read is on its way must not make the run send one of
// them as it read it: the row goes once, whole, with the push of everything.
TEST_F(PushRunTest, APushOfEverythingWhileARunReadsTheOutboxSendsItsRowsWhole)
{
    queue(u"CREATE"_s, u"Product"_s, 1, {{u"name"_s, u"Rice"_s}});
    standIn.inject({"POST", "", 500, QJsonObject{}, 0, false, 1});
    EXPECT_EQ(push().failed, 1); // now waits 2 s
    const size_t before = pushes().size();
    QCoro::Task<SyncResult> run = service->processPendingQueue(); // its read is on the worker
    QCoro::Task<SyncResult> everything = service->pushEverything();
    EXPECT_EQ(wait(std::move(run)), (SyncResult{}));
    EXPECT_EQ(wait(std::move(everything)).count, 1);
    const auto sent = pushes();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().json()[u"name"_s].toString(), u"Rice"_s);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

TEST_F(PushRunTest, ACustomerWaitsForItsNewAreaAndGoesInTheNextRun)
{
    const qint64 c = customer(u"Karim"_s, u"Mirpur"_s);
    const qint64 area = exec(u"INSERT INTO customer_areas (name) VALUES ('Mirpur')"_s);
    const qint64 customerRow = queue(u"CREATE"_s, u"Customer"_s, c, {{u"name"_s, u"Karim"_s}});
    queue(u"CREATE"_s, u"CustomerArea"_s, area, {{u"name"_s, u"Mirpur"_s}});

    EXPECT_EQ(push(), (SyncResult{1, 1, std::nullopt}));
    SyncQueue row = outboxRow(customerRow);
    EXPECT_EQ(row.status, u"pending"_s);
    EXPECT_EQ(row.retryCount, 0);
    EXPECT_EQ(row.lastError.value_or(QString()), u"area \"Mirpur\" not yet synced — deferring Customer CREATE"_s);
    const QString areaId = remoteIdOf(u"customer_areas"_s, area);
    ASSERT_FALSE(areaId.isEmpty());

    // No back-off for a postponed row: the very next run sends it, with the area's id.
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    const auto sent = pushes();
    EXPECT_EQ(sent.back().rawPath, "/api/accounting/contacts");
    EXPECT_EQ(sent.back().json()[u"areaId"_s].toString(), areaId);
    EXPECT_EQ(remoteIdOf(u"customers"_s, c), QString::fromStdString(standIn.records("/accounting/contacts").at(0).id));
}

TEST_F(PushRunTest, AreaPreferenceAndAFailedAreaBlocksTheCustomer)
{
    const qint64 withoutId = exec(u"INSERT INTO customer_areas (name) VALUES ('Uttara')"_s);
    exec(u"INSERT INTO customer_areas (name, remote_id) VALUES ('Uttara', 'area-7')"_s);
    const qint64 c1 = customer(u"A"_s, u"Uttara"_s);
    queue(u"UPDATE"_s, u"Customer"_s, c1, {{u"remoteId"_s, u"srv-c1"_s}});
    standIn.inject({"PATCH", "", 200, QJsonObject{}});
    push();
    EXPECT_EQ(pushes().back().json()[u"areaId"_s].toString(), u"area-7"_s);

    // Two areas without ids: the lower local id decides; its failed row blocks for good.
    exec(u"DELETE FROM customer_areas"_s);
    const qint64 first = exec(u"INSERT INTO customer_areas (name) VALUES ('Banani')"_s);
    exec(u"INSERT INTO customer_areas (name) VALUES ('Banani')"_s);
    const qint64 areaRow = queue(u"CREATE"_s, u"CustomerArea"_s, first, {});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {areaRow});
    const qint64 c2 = customer(u"B"_s, u"Banani"_s);
    const qint64 row = queue(u"CREATE"_s, u"Customer"_s, c2, {});
    push();
    EXPECT_EQ(outboxRow(row).retryCount, 1);
    EXPECT_TRUE(outboxRow(row).lastError.value_or(QString()).contains(u"Banani"_s));
    Q_UNUSED(withoutId);
}

TEST_F(PushRunTest, ARestaurantItemWaitsForItsOrderThenFindsItsIdInTheItemsAnswer)
{
    const qint64 order = exec(u"INSERT INTO restaurant_orders (order_number) VALUES ('ORD-1')"_s);
    const qint64 item = exec(u"INSERT INTO restaurant_order_items (order_id, name) VALUES (?, 'Tea')"_s, {order});
    const qint64 itemRow = queue(u"CREATE"_s, u"RestaurantOrderItem"_s, item, {{u"name"_s, u"Tea"_s}});
    queue(u"CREATE"_s, u"RestaurantOrder"_s, order, {{u"orderNumber"_s, u"ORD-1"_s}});

    push();
    EXPECT_EQ(outboxRow(itemRow).lastError.value_or(QString()),
        u"RestaurantOrderItem #"_s + QString::number(item) + u": order not on the server yet — deferring"_s);
    EXPECT_EQ(pushes().size(), 1u); // only the order went out
    const QString orderId = remoteIdOf(u"restaurant_orders"_s, order);
    ASSERT_FALSE(orderId.isEmpty());

    push();
    EXPECT_EQ(pushes().back().rawPath, "/api/restaurant/orders/" + orderId.toStdString() + "/items");
    EXPECT_FALSE(pushes().back().json().object().contains(u"_parentRemoteId"_s));
    EXPECT_EQ(outboxRow(itemRow).status, u"synced"_s);
    EXPECT_FALSE(remoteIdOf(u"restaurant_order_items"_s, item).isEmpty());
}

TEST_F(PushRunTest, InvoiceLinesAndContactTakeTheServerIdsOfTheirRecords)
{
    const qint64 karim = customer(u"Karim"_s);
    const qint64 tea = exec(u"INSERT INTO products (name) VALUES ('Tea')"_s);
    const qint64 sugar = exec(u"INSERT INTO products (name, remote_id) VALUES ('Sugar', 'p-sugar')"_s);
    const qint64 invoice = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, customer_id) VALUES ('INV-1', 30, 30, ?)"_s, {karim});
    for (const qint64 product : {tea, sugar})
        exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, ?, 'Item', 2, 5, 10)"_s,
            {invoice, product});
    const QJsonObject payload = obj(R"({"invoiceNumber":"INV-1","items":[
        {"description":"Item","quantity":"2","productId":null},
        {"description":"Item","quantity":2.0,"productId":""},
        {"quantity":1,"productId":null}]})");
    const qint64 row = queue(u"CREATE"_s, u"Invoice"_s, invoice, payload);

    push(); // the lines' products come first
    EXPECT_EQ(outboxRow(row).lastError.value_or(QString()), u"product \"Tea\" not yet synced — deferring Invoice"_s);
    exec(u"UPDATE products SET remote_id = 'p-tea' WHERE id = ?"_s, {tea});
    push(); // then the contact
    EXPECT_EQ(outboxRow(row).lastError.value_or(QString()), u"contact \"Karim\" not yet synced — deferring Invoice CREATE"_s);
    EXPECT_TRUE(pushes().empty());
    exec(u"UPDATE customers SET remote_id = 'c-karim' WHERE id = ?"_s, {karim});
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    const QJsonObject sent = pushes().at(0).json().object();
    EXPECT_EQ(sent.value(u"contactId"_s).toString(), u"c-karim"_s);
    const QJsonArray items = sent.value(u"items"_s).toArray();
    EXPECT_EQ(items.at(0).toObject().value(u"productId"_s).toString(), u"p-tea"_s);
    EXPECT_EQ(items.at(1).toObject().value(u"productId"_s).toString(), u"p-sugar"_s);
    EXPECT_TRUE(items.at(2).toObject().value(u"productId"_s).isNull()); // no description: left as queued
    EXPECT_FALSE(remoteIdOf(u"invoices"_s, invoice).isEmpty());
}

TEST_F(PushRunTest, ADeleteQueuedBehindItsCreateGoesInTheSameRunWithTheNewId)
{
    const qint64 c = customer(u"Karim"_s);
    const qint64 create = queue(u"CREATE"_s, u"Customer"_s, c, {});
    exec(u"UPDATE sync_queues SET retry_count = 1 WHERE id = ?"_s, {create}); // attempted once: not withdrawn
    const qint64 del = queue(u"DELETE"_s, u"Customer"_s, c, {});
    ASSERT_NE(del, 0);
    EXPECT_EQ(push(), (SyncResult{2, 0, std::nullopt}));
    EXPECT_EQ(standIn.recordCount(), 0);
    const auto sent = pushes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].method, "DELETE");
    EXPECT_EQ(sent[1].rawPath, "/api/accounting/contacts/srv-1");
}

TEST_F(PushRunTest, UpdatesAndDeletesWaitForTheirUnsentCreateAndNeverHitTheBarePath)
{
    const qint64 c = customer(u"Karim"_s);
    const qint64 create = queue(u"CREATE"_s, u"Customer"_s, c, {});
    // Attempted once: the CREATE is in doubt, so the edit is queued behind it.
    exec(u"UPDATE sync_queues SET retry_count = 1 WHERE id = ?"_s, {create});
    const qint64 update = queue(u"UPDATE"_s, u"Customer"_s, c, {{u"name"_s, u"Karim S"_s}});
    const qint64 del = queue(u"DELETE"_s, u"Customer"_s, c, {});
    standIn.inject({"POST", "", 503, QJsonObject{}});
    EXPECT_EQ(push(), (SyncResult{0, 3, std::nullopt}));
    EXPECT_EQ(outboxRow(update).lastError.value_or(QString()), u"Customer: CREATE not synced yet — deferring its UPDATE"_s);
    EXPECT_EQ(outboxRow(del).lastError.value_or(QString()), u"Customer: CREATE not synced yet — deferring its DELETE"_s);
    EXPECT_EQ(outboxRow(update).retryCount, 0);
    EXPECT_EQ(pushes().size(), 1u);

    // After the CREATE's back-off (its second attempt failed: 4 s): all three go, in
    // order, against the new id.
    platform->clock->advanceSecs(4);
    EXPECT_EQ(push(), (SyncResult{3, 0, std::nullopt}));
    const auto sent = pushes();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2].method, "PATCH");
    EXPECT_EQ(sent[2].rawPath, "/api/accounting/contacts/srv-1");
    EXPECT_EQ(sent[3].method, "DELETE");
}

TEST_F(PushRunTest, AnUpdateWithoutAnyServerIdFailsInsteadOfPatchingTheCollection)
{
    const qint64 id = queue(u"UPDATE"_s, u"Expense"_s, 9, {{u"amount"_s, 5}});
    push();
    EXPECT_TRUE(pushes().empty());
    // No CREATE of it is queued or was sent, so no retry can mend it: refused at once.
    EXPECT_EQ(outboxRow(id).status, u"failed"_s);
    EXPECT_EQ(outboxRow(id).retryCount, PushRules::refusedCount);
    EXPECT_EQ(outboxRow(id).lastError.value_or(QString()), u"Expense UPDATE: the record has no server id"_s);
}

// The stuck rows panel shows each reason in the user's words: the engine's own
// wordings (kept as they are in the outbox for the logs) are never shown, in Bengali nor
// in English; a server's message is shown as the server's, with its status.
TEST_F(PushRunTest, EveryStuckReasonIsShownInTheUsersLanguage)
{
    const qint64 id = queue(u"UPDATE"_s, u"Expense"_s, 9, {{u"amount"_s, 5}});
    push();
    const auto stuck = wait(service->stuckRows());
    ASSERT_EQ(stuck.size(), 1u);
    ASSERT_EQ(stuck[0].outboxId, id);
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(stuck[0].text(), u"খরচ #৯ (বদল): রেকর্ডটি কখনো সার্ভারে পাঠানো হয়নি, তাই এই পরিবর্তন পাঠানোর জায়গা নেই"_s);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(stuck[0].text(), u"Expense #9 (UPDATE): The record was never sent to the server, so this change has nowhere to go"_s);

    // Every wording the engine stores, and the forms it nests them in.
    const QString engineWordings[] = {
        u"Expense UPDATE: the record has no server id"_s,
        u"Invoice CREATE: parent not synced yet — deferring"_s,
        u"BatchStatus: parent not synced yet — deferring"_s,
        u"Customer: CREATE not synced yet — deferring its DELETE"_s,
        u"Customer: CREATE not synced yet — deferring its UPDATE"_s,
        u"Product: target row not synced yet — deferring"_s,
        u"product \"Rice\" not yet synced — deferring GRN"_s,
        u"contact \"Karim\" not yet synced — deferring Invoice CREATE"_s,
        u"area \"North\" not yet synced — deferring Customer UPDATE"_s,
        u"BatchConsume: batch 4 not synced yet — deferring"_s,
        u"StockAdjustment #3: product not on the server yet — deferring"_s,
        u"RestaurantOrderItem #2: order not on the server yet — deferring"_s,
        u"RestaurantItemVoid #2: the item and its order are not on this device"_s,
        u"StockCount waits for an older stock movement (Invoice) of the same product"_s,
        u"the outbox payload is not a JSON object"_s,
        u"Customer #3: not queued for the server"_s,
        u"Customer #3: waits for a record that cannot be sent"_s,
        u"Customer #3: Customer UPDATE: the record has no server id"_s,
        u"Customer #3 (UPDATE): HTTP 503"_s,
        u"Payment (CREATE): HTTP 503"_s,
        PushRules::orderNotOpenMessage,
        u"HTTP 500"_s,
        u"সংযোগ টাইমআউট"_s,
        u"সার্ভারে সংযোগ করা যায়নি"_s,
        u"নেটওয়ার্ক ত্রুটি"_s,
        QString(),
    };
    // Left of a reason in English: the record types and the names it quotes.
    static const QRegularExpression named(uR"re([A-Za-z]+ #[0-9০-৯]+|"[^"]*")re"_s);
    static const QRegularExpression english(u"[A-Za-z]{3,}"_s);
    for (const QString& stored : engineWordings) {
        Localization::instance().setLanguage(u"bn"_s);
        const QString bn = stuckReasonText(stored);
        EXPECT_FALSE(QString(bn).remove(named).contains(english)) << stored.toStdString() << " → " << bn.toStdString();
        Localization::instance().setLanguage(u"en"_s);
        const QString en = stuckReasonText(stored);
        EXPECT_NE(en, stored) << stored.toStdString();
        for (const QString& engine : {u"deferring"_s, u"server id"_s, u"not synced yet"_s, u"HTTP"_s, u"outbox"_s})
            EXPECT_FALSE(en.contains(engine)) << stored.toStdString() << " → " << en.toStdString();
    }
    // The server's own message is kept, with its status.
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(stuckReasonText(u"phone is required (422)"_s), u"সার্ভার গ্রহণ করেনি: phone is required (৪২২)"_s);
    // A reason already in the user's words stands as it is.
    EXPECT_EQ(stuckReasonText(u"ফোন নম্বর দিন"_s), u"ফোন নম্বর দিন"_s);
    // A row whose record id the engine did not know names its type alone.
    EXPECT_EQ(stuckReasonText(u"Invoice #null: ফোন নম্বর দিন"_s), u"চালান: ফোন নম্বর দিন"_s);
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(stuckReasonText(u"phone is required (422)"_s), u"The server refused it: phone is required (422)"_s);
    // Every record type the outbox sends has a name of its own in both languages.
    for (const QString& lang : {u"bn"_s, u"en"_s})
        for (const QString& type : EntityRoutes::knownTypes())
            EXPECT_TRUE(Localization::instance().has(u"sync_type."_s + type, lang)) << lang.toStdString() << " " << type.toStdString();
}

TEST_F(PushRunTest, ACommitWhoseAnswerIsLostIsRecognisedByItsRequestIdOnRetry)
{
    // Customers had no request id of their own: a lost answer used to make a second
    // customer on the server. Every CREATE now sends its row's id.
    const qint64 c = customer(u"Karim"_s);
    const qint64 row = queue(u"CREATE"_s, u"Customer"_s, c, {{u"name"_s, u"Karim"_s}});
    standIn.inject({"POST", "/accounting/contacts", 0, {}, 0, true});
    EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt}));
    EXPECT_EQ(standIn.recordCount(), 1); // the server committed
    EXPECT_EQ(outboxRow(row).retryCount, 1);
    EXPECT_TRUE(remoteIdOf(u"customers"_s, c).isEmpty());

    // The process dies here; the next start has a fresh service and finds the row as
    // it was left (even "syncing").
    exec(u"UPDATE sync_queues SET status = 'syncing' WHERE id = ?"_s, {row});
    service = std::make_unique<SyncService>(*db, ApiClient::instance());
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    EXPECT_EQ(standIn.recordCount(), 1);
    EXPECT_EQ(standIn.createAttempts(), 2);
    const auto sent = pushes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json()[u"clientRequestId"_s].toString(), *outboxRow(row).clientRequestId);
    EXPECT_EQ(sent[1].json()[u"clientRequestId"_s].toString(), *outboxRow(row).clientRequestId);
    EXPECT_EQ(remoteIdOf(u"customers"_s, c), u"srv-1"_s);
}

TEST_F(PushRunTest, ACreateRowWithoutARequestIdGetsOneStoredBeforeItIsSent)
{
    // The contacts repository writes its rows itself, without an id.
    const qint64 row = exec(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', 'Customer', 1, '{}')"_s);
    standIn.inject({"POST", "", 503, QJsonObject{}});
    push();
    const auto stored = outboxRow(row).clientRequestId;
    ASSERT_TRUE(stored && stored->size() == 36);
    EXPECT_EQ(pushes()[0].json()[u"clientRequestId"_s].toString(), *stored);
}

TEST_F(PushRunTest, FeatureResolversRunForCreatesAndUpdatesOnlyWhenRegisteredBeforeTheService)
{
    int calls = 0;
    SyncFeatureWiring wiring;
    wiring.fkResolvers = [&calls] {
        return std::vector<SyncFeatureWiring::FkResolver>{
            [&calls](DbConnection&, const QString& type, std::optional<qint64>, QJsonObject& payload) -> std::optional<SyncFeatureWiring::FkWait> {
                ++calls;
                if (type != u"SamityLoanCollection"_s)
                    return std::nullopt;
                if (payload.value(u"memberLocalId"_s).toInt() == 1)
                    return SyncFeatureWiring::FkWait{u"member"_s, std::nullopt};
                payload.insert(u"memberId"_s, u"m-2"_s);
                return std::nullopt;
            }};
    };
    const qint64 early = queue(u"CREATE"_s, u"SamityLoanCollection"_s, 4, {{u"memberLocalId"_s, 1}});
    push(); // a service built before registration has no resolvers
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(outboxRow(early).status, u"synced"_s);

    SyncFeatureWiring::replace(wiring);
    service = std::make_unique<SyncService>(*db, ApiClient::instance());
    const qint64 waiting = queue(u"CREATE"_s, u"SamityLoanCollection"_s, 5, {{u"memberLocalId"_s, 1}});
    queue(u"CREATE"_s, u"SamityLoanCollection"_s, 6, {{u"memberLocalId"_s, 2}});
    queue(u"UPDATE"_s, u"Product"_s, 1, {{u"remoteId"_s, u"p"_s}});
    standIn.inject({"PATCH", "", 200, QJsonObject{}});
    push();
    EXPECT_EQ(calls, 3) << "the two creates and the update: an edit names its parents too";
    EXPECT_TRUE(outboxRow(waiting).lastError.value_or(QString()).startsWith(u"SamityLoanCollection #5: "_s));
    EXPECT_EQ(standIn.records("/samity/loans/collect").back().body.value(u"memberId"_s).toString(), u"m-2"_s);
}

} // namespace
} // namespace brovan::test
