/*
 * Checks what SyncHelpers writes to the outbox table, sync_queues, and what it reads from it. A
 * local change and its outbox row must share one transaction, so that both are kept or both are
 * lost. The delete cases then fix when a record that the server may not know still needs a DELETE
 * row, and when its queued rows can simply be dropped. Several tests set status, retry_count or
 * is_synced directly with SQL, to reach the states that they need without pushing anything.
 */
#include "core/sync/sync_test_env.h"

#include <QRegularExpression>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class OutboxWriterTest : public SyncTest { };

TEST_F(OutboxWriterTest, WritingOutsideATransactionIsRefusedAndWritesNothing)
{
    // run() hands out the connection without opening a transaction, unlike transaction() in the
    // next test. The captured exception is the second part of the result.
    const auto error = QCoro::waitFor(captureSync(db->run([](DbConnection& c) {
        return SyncHelpers::enqueueCreate(c, u"Product"_s, 1, {});
    }))).second;
    ASSERT_TRUE(error);
    // Rethrowing lets the type be checked: a logic_error marks a mistake by the caller, not a
    // database failure.
    EXPECT_THROW(std::rethrow_exception(error), std::logic_error);
    EXPECT_TRUE(outbox().empty());
}

TEST_F(OutboxWriterTest, ARolledBackLocalWriteTakesItsOutboxRowWithIt)
{
    const auto error = QCoro::waitFor(captureSync(db->transaction([](DbConnection& c) {
        c.execute(u"INSERT INTO products (name) VALUES ('Rice')"_s);
        SyncHelpers::enqueueCreate(c, u"Product"_s, c.lastInsertRowId(), {{u"name"_s, u"Rice"_s}});
        // Thrown after both inserts, so the rollback has a product and an outbox row to undo.
        throw std::runtime_error("the form's save failed after the insert");
    }))).second;
    ASSERT_TRUE(error);
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM products"_s).toInt(), 0);
}

TEST_F(OutboxWriterTest, NewRowsReadPendingAndOnlyCreatesCarryAFreshRequestId)
{
    // The test platform has its own clock; setting it to the present allows createdAt to be
    // compared with the real time at the end.
    platform->clock->set(QDateTime::currentDateTime());
    const qint64 a = queue(u"CREATE"_s, u"Invoice"_s, 7, {{u"total"_s, 10}});
    // Same record and same payload as the row before, yet the request ids must differ: an id
    // belongs to the queued row, not to its content.
    const qint64 b = queue(u"CREATE"_s, u"Invoice"_s, 7, {{u"total"_s, 10}});
    // (another record's: an edit of 7 would become part of its unsent CREATE)
    const qint64 u = queue(u"UPDATE"_s, u"Invoice"_s, 8, {{u"remoteId"_s, u"r1"_s}});
    const qint64 d = queue(u"DELETE"_s, u"Invoice"_s, 8, {{u"remoteId"_s, u"r1"_s}});
    // The form of a random (version 4) UUID in lower case without braces: the third group starts
    // with 4 and the fourth with 8, 9, a or b.
    const QRegularExpression uuid(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    const SyncQueue ra = outboxRow(a), rb = outboxRow(b);
    // Stops the test here if an id is missing, since both are dereferenced below.
    ASSERT_TRUE(ra.clientRequestId && rb.clientRequestId);
    EXPECT_TRUE(uuid.match(*ra.clientRequestId).hasMatch()) << ra.clientRequestId->toStdString();
    EXPECT_NE(*ra.clientRequestId, *rb.clientRequestId);
    EXPECT_FALSE(outboxRow(u).clientRequestId);
    EXPECT_FALSE(outboxRow(d).clientRequestId);
    EXPECT_EQ(ra.status, u"pending"_s);
    EXPECT_EQ(ra.retryCount, 0);
    EXPECT_FALSE(ra.isSynced);
    EXPECT_FALSE(ra.lastError);
    EXPECT_FALSE(ra.syncedAt);
    EXPECT_EQ(ra.localId, 7);
    // Compared as parsed objects, so key order and spacing in the stored text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(ra.payload.toUtf8()).object(), QJsonObject({{u"total"_s, 10}}));
    EXPECT_LE(std::abs(ra.createdAt.secsTo(QDateTime::currentDateTime())), 5);
}

// A delete of a record whose CREATE is still unsent.
struct DeleteCase {
    // Used as the suffix of the test's name, so it must keep to characters that GoogleTest allows
    // there, with no spaces.
    const char* name;
    const char* payload;
    const char* createStatus; // nullptr: no CREATE row
    int createRetries;
    // Passed on to enqueueDelete. When true, no DELETE is queued and the rows already there stay,
    // as the last case shows.
    bool alreadyPushed;
    bool expectDeleteRow;
    // The test itself queues an UPDATE for the record, so a kept CREATE gives 3 (CREATE, UPDATE,
    // DELETE), no CREATE gives 2, and a withdrawal gives 0 because the UPDATE goes too.
    int expectRowsLeft; // rows of the record left, the DELETE included
};

class EnqueueDeleteTest : public SyncTest, public ::testing::WithParamInterface<DeleteCase> { };

// The rows are withdrawn when the payload has no server id and the CREATE is pending with no
// retries. Once a CREATE is syncing, failed or retried, it may have reached the server although no
// answer came back, so dropping it could leave the record there; a DELETE is queued instead.
TEST_P(EnqueueDeleteTest, QueuesADeleteOrWithdrawsTheUnsentCreate)
{
    const DeleteCase& k = GetParam();
    if (k.createStatus) {
        const qint64 create = queue(u"CREATE"_s, u"Customer"_s, 5, {{u"name"_s, u"Karim"_s}});
        exec(u"UPDATE sync_queues SET status = ?, retry_count = ? WHERE id = ?"_s, {QString::fromLatin1(k.createStatus), k.createRetries, create});
    }
    // An edit queued while the CREATE was in doubt (written as such: one queued now would
    // become part of a CREATE that never went).
    const qint64 update = exec(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) "
                               u"VALUES ('UPDATE', 'Customer', 5, '{\"name\":\"Karim S\"}')"_s);
    exec(u"UPDATE sync_queues SET retry_count = 2 WHERE id = ?"_s, {update}); // only the CREATE's count matters
    // Belongs to record 6 and must survive, which shows that a withdrawal is limited to the
    // deleted record.
    queue(u"UPDATE"_s, u"Customer"_s, 6, {{u"name"_s, u"another record"_s}});

    const auto id = wait(db->transaction([&](DbConnection& c) {
        return SyncHelpers::enqueueDelete(c, u"Customer"_s, 5, obj(k.payload), k.alreadyPushed);
    }));
    // The returned id is empty when no DELETE row was written.
    EXPECT_EQ(id.has_value(), k.expectDeleteRow);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE local_id = 5"_s).toInt(), k.expectRowsLeft);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE local_id = 6"_s).toInt(), 1);
}

// A server id may come as remoteId or id, and as text or a number. Null, an empty string and the
// text "null" all count as no id, so those three cases end in a withdrawal with 0 rows left.
INSTANTIATE_TEST_SUITE_P(Cases, EnqueueDeleteTest,
    ::testing::Values(DeleteCase{"ServerIdGiven", R"({"remoteId":"r-5"})", "pending", 0, false, true, 3},
        DeleteCase{"NumericIdGiven", R"({"id":42})", "pending", 0, false, true, 3},
        DeleteCase{"NullIdUnsentCreate", R"({"remoteId":null})", "pending", 0, false, false, 0},
        DeleteCase{"EmptyIdUnsentCreate", R"({"remoteId":""})", "pending", 0, false, false, 0},
        DeleteCase{"TextNullUnsentCreate", R"({"remoteId":"null"})", "pending", 0, false, false, 0},
        DeleteCase{"CreateAttemptedOnce", R"({})", "pending", 1, false, true, 3},
        DeleteCase{"CreateSyncing", R"({})", "syncing", 0, false, true, 3},
        DeleteCase{"CreateFailed", R"({})", "failed", 5, false, true, 3},
        DeleteCase{"NoCreateRow", R"({})", nullptr, 0, false, true, 2},
        DeleteCase{"AlreadyPushedOnline", R"({})", "pending", 0, true, false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutboxWriterTest, LookUpsGiveTheStoredServerIdOrNothing)
{
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    const auto lookup = [&](std::optional<qint64> id) {
        return wait(db->run([id](DbConnection& c) { return SyncHelpers::customerRemoteId(c, id); }));
    };
    EXPECT_EQ(lookup(std::nullopt), std::nullopt);
    EXPECT_EQ(lookup(customer + 100), std::nullopt);
    // A known record without a server id gives an empty string, while no id or no such record
    // gives nothing. The "?" stands in for nothing, so mixing up the two results would fail here.
    EXPECT_EQ(lookup(customer).value_or(u"?"_s), QString()); // created offline: not known yet
    exec(u"UPDATE customers SET remote_id = 'srv-9' WHERE id = ?"_s, {customer});
    EXPECT_EQ(lookup(customer), std::optional<QString>(u"srv-9"_s));
    // A table that this file does not have yet gives nothing rather than failing.
    EXPECT_EQ(wait(db->run([](DbConnection& c) { return SyncHelpers::remoteIdIn(c, u"no_such_table"_s, 1); })), std::nullopt);
}

TEST_F(OutboxWriterTest, PendingUploadCountsOnlyUnsentRowsOfTheGivenTypes)
{
    // Local id 3 is the one that the lambda below asks about.
    const qint64 a = queue(u"UPDATE"_s, u"RestaurantOrderItem"_s, 3, {{u"kotStatus"_s, u"ready"_s}});
    const auto pending = [&](QStringList types) {
        return wait(db->run([types](DbConnection& c) { return SyncHelpers::hasPendingUpload(c, types, 3); }));
    };
    // One matching type in the list is enough.
    EXPECT_TRUE(pending({u"RestaurantOrderItem"_s, u"RestaurantItemVoid"_s}));
    EXPECT_FALSE(pending({u"Invoice"_s}));
    // A rejected row is closed with is_synced = 1, so it no longer counts as waiting although the
    // server did not accept it.
    exec(u"UPDATE sync_queues SET status = 'rejected', is_synced = 1 WHERE id = ?"_s, {a});
    EXPECT_FALSE(pending({u"RestaurantOrderItem"_s}));
    // The earlier row is closed by now, so this unsent CREATE is what makes the stock check true.
    queue(u"CREATE"_s, u"StockAdjustment"_s, 1, {});
    EXPECT_TRUE(wait(db->run([](DbConnection& c) { return SyncHelpers::hasUnsyncedStockMovement(c); })));
}

} // namespace
} // namespace brovan::test
