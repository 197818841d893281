/*
 * Drives the controller behind the list of unsent changes with a real service and a real queue
 * table. The tests put rows in through the sync helpers, set their state by SQL, and wait for the
 * controller to pick the change up from the table, as no refresh is called. Retrying and
 * discarding are then checked from both sides: by the controller's list and signals, and by what
 * is left in the database. The objects depend on one another, so they are built from the service
 * up and taken down in reverse.
 */
#include "dashboard_test_env.h"
#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace sync_queue_screen_test {

using test::DashboardTest;
using test::wait;

class SyncQueueScreenTest : public DashboardTest {
protected:
    // The base class has to come first: it installs the database that the new service refers to.
    // The final wait lets the first read of the queue finish, so that later checks do not meet a
    // list that is still loading.
    void SetUp() override
    {
        DashboardTest::SetUp();
        service = std::make_unique<SyncService>(*database, ApiClient::instance());
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
        status = std::make_unique<SyncStatusController>([this]() -> SyncController& { return *controller; },
            [this]() -> SyncService& { return *service; }, [] { return true; });
        ASSERT_TRUE(test::spinUntil([&] { return status->queueReady(); }));
    }
    void TearDown() override
    {
        // A run the retries started ends before its controller and service go.
        test::spinFor(300);
        // The status controller reaches the other two through lambdas, and the sync controller
        // reaches the service. They are therefore released from the top down, after a running sync
        // has ended, and the database goes last because the service holds a reference to it.
        test::spinUntil([&] { return !controller->isSyncing(); });
        test::spinFor(100);
        status.reset();
        controller.reset();
        service.reset();
        DashboardTest::TearDown();
    }
    // Queues a change to a customer in a transaction and returns the id of the queue row. Whatever
    // is not "CREATE" is queued as an update.
    qint64 enqueue(const QString& op, qint64 localId, const QJsonObject& payload)
    {
        return wait(database->transaction([=](DbConnection& c) -> qint64 {
            if (op == u"CREATE")
                return SyncHelpers::enqueueCreate(c, u"Customer"_s, localId, payload);
            return SyncHelpers::enqueueUpdate(c, u"Customer"_s, localId, payload);
        }));
    }
    QList<qint64> listedIds()
    {
        QList<qint64> out;
        for (const QVariant& v : status->queue())
            out << v.toMap().value(u"id"_s).toLongLong();
        return out;
    }
    std::unique_ptr<SyncController> controller;
    std::unique_ptr<SyncStatusController> status;
};

TEST_F(SyncQueueScreenTest, TheListAndEveryCountAreOneSource)
{
    const qint64 a = contact(u"Karim"_s);
    const qint64 b = contact(u"Rahim"_s);
    // Starts from an empty queue, so that the sizes checked below count just the rows queued here.
    run(u"DELETE FROM sync_queues"_s);
    const qint64 first = enqueue(u"CREATE"_s, a, {{u"name"_s, u"Karim"_s}});
    // Two rows queued one after the other may bear the same time. Moving the first one back makes
    // newest first a definite order.
    run(u"UPDATE sync_queues SET created_at = created_at - 100 WHERE id = ?"_s, {first});
    const qint64 second = enqueue(u"CREATE"_s, b, {{u"name"_s, u"Rahim"_s}});
    ASSERT_TRUE(test::spinUntil([&] { return status->queue().size() == 2; }));
    EXPECT_EQ(listedIds(), (QList<qint64>{second, first})) << "newest first";
    EXPECT_EQ(status->pendingCount(), 2) << "the line's count is the list's length";
    // The row stays in the table but is marked as sent, and both the list and the count must drop
    // it.
    run(u"UPDATE sync_queues SET is_synced = 1, status = 'synced' WHERE id = ?"_s, {first});
    ASSERT_TRUE(test::spinUntil([&] { return status->queue().size() == 1; }));
    EXPECT_EQ(status->pendingCount(), 1);
}

TEST_F(SyncQueueScreenTest, RetryOneAndRetryAll)
{
    const qint64 a = contact(u"Karim"_s);
    const qint64 b = contact(u"Rahim"_s);
    run(u"DELETE FROM sync_queues"_s);
    const qint64 r1 = enqueue(u"CREATE"_s, a, {{u"name"_s, u"Karim"_s}});
    const qint64 r2 = enqueue(u"CREATE"_s, b, {{u"name"_s, u"Rahim"_s}});
    run(u"UPDATE sync_queues SET status = 'failed', retry_count = 6, last_error = 'refused'"_s);
    // Reads the state from the controller's list, not from the table. A row no longer listed gives
    // an empty string, so "not failed" also holds for a row that has been sent and has left.
    const auto statusOf = [this](qint64 id) {
        for (const QVariant& v : status->queue())
            if (v.toMap().value(u"id"_s).toLongLong() == id)
                return v.toMap().value(u"status"_s).toString();
        return QString();
    };
    ASSERT_TRUE(test::spinUntil([&] { return statusOf(r1) == u"failed"_s && statusOf(r2) == u"failed"_s; }));
    status->retryOne(r1);
    // Waits for any state but failed, since a sync started by the retry may carry the row further
    // before it is looked at.
    ASSERT_TRUE(test::spinUntil([&] { return statusOf(r1) != u"failed"_s; }));
    EXPECT_EQ(statusOf(r2), u"failed"_s);
    status->retryAll();
    ASSERT_TRUE(test::spinUntil([&] { return statusOf(r2) != u"failed"_s; }));
}

TEST_F(SyncQueueScreenTest, DiscardingACreateTakesItsRecordsLaterRowsAndSaysHowMany)
{
    const qint64 a = contact(u"Karim"_s);
    const qint64 other = contact(u"Rahim"_s);
    run(u"DELETE FROM sync_queues"_s);
    const qint64 create = enqueue(u"CREATE"_s, a, {{u"name"_s, u"Karim"_s}});
    // Tried once without an answer: the server may hold it, so an edit queues a row of
    // its own behind it instead of rewriting it.
    run(u"UPDATE sync_queues SET status = 'failed', retry_count = 1, last_error = 'timed out' WHERE id = ?"_s, {create});
    enqueue(u"UPDATE"_s, a, {{u"phone"_s, u"017"_s}});
    const qint64 keep = enqueue(u"CREATE"_s, other, {{u"name"_s, u"Rahim"_s}});
    ASSERT_TRUE(test::spinUntil([&] { return status->queue().size() == 3; }));

    // askDiscard changes nothing; it answers by a signal whose third argument lists the rows that
    // would go. That list is then handed to discard unchanged.
    QSignalSpy asked(status.get(), &SyncStatusController::discardAsked);
    status->askDiscard(create);
    ASSERT_TRUE(test::spinUntil([&] { return asked.count() == 1; }));
    const QVariantList ids = asked.at(0).at(2).toList();
    EXPECT_EQ(ids.size(), 2) << "the CREATE and its record's update";

    QSignalSpy gone(status.get(), &SyncStatusController::discarded);
    status->discard(ids);
    ASSERT_TRUE(test::spinUntil([&] { return gone.count() == 1; }));
    // The signal carries the number of rows removed: 2 of the 3 queued, leaving the other
    // customer's CREATE.
    EXPECT_EQ(gone.at(0).at(0).toInt(), 2);
    ASSERT_TRUE(test::spinUntil([&] { return status->queue().size() == 1; }));
    EXPECT_EQ(listedIds(), QList<qint64>{keep});
    EXPECT_EQ(wait(database->scalar(u"SELECT COUNT(*) FROM customers WHERE id = ?"_s, {a})).toInt(), 0)
        << "a record the server never held leaves the device with its CREATE";
}

TEST_F(SyncQueueScreenTest, ARowBeingSentIsNotDiscarded)
{
    const qint64 a = contact(u"Karim"_s);
    run(u"DELETE FROM sync_queues"_s);
    const qint64 row = enqueue(u"CREATE"_s, a, {{u"name"_s, u"Karim"_s}});
    run(u"UPDATE sync_queues SET status = 'syncing' WHERE id = ?"_s, {row});
    QSignalSpy gone(status.get(), &SyncStatusController::discarded);
    status->discard({row});
    ASSERT_TRUE(test::spinUntil([&] { return gone.count() == 1; }));
    // A row in the state syncing is passed over, so the answer is a count of 0 and the row stays
    // in the table.
    EXPECT_EQ(gone.at(0).at(0).toInt(), 0);
    EXPECT_EQ(wait(database->scalar(u"SELECT COUNT(*) FROM sync_queues"_s)).toInt(), 1);
}

// Unsent rows discarded are lost for good: a cashier who can open the queue cannot drop
// them; the settings administrator can. The flag follows the profile.
TEST_F(SyncQueueScreenTest, OnlyTheSettingsAdministratorDiscardsUnsentRows)
{
    const qint64 a = contact(u"Karim"_s);
    run(u"DELETE FROM sync_queues"_s);
    const qint64 row = enqueue(u"CREATE"_s, a, {{u"name"_s, u"Karim"_s}});
    ASSERT_TRUE(test::spinUntil([&] { return status->queue().size() == 1; }));
    const auto grant = [](const QSet<QString>& permissions) {
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.permissions = permissions;
        wait(SessionProfileStore::save(p));
    };
    // Set up before the profile is saved, so that a signal sent during the save is counted.
    QSignalSpy changed(status.get(), &SyncStatusController::changed);
    // Being allowed to delete invoices is included on purpose: it must not pass for the right to
    // discard queue rows.
    grant({u"sales.invoice.create"_s, u"accounting.invoice.delete"_s});
    EXPECT_GT(changed.count(), 0) << "the flag follows the profile";
    EXPECT_FALSE(status->canDiscard());
    QSignalSpy asked(status.get(), &SyncStatusController::discardAsked);
    QSignalSpy gone(status.get(), &SyncStatusController::discarded);
    status->askDiscard(row);
    status->discard({row});
    ASSERT_TRUE(test::spinUntil([&] { return gone.count() == 1; }));
    // A refusal is reported as -1, which sets it apart from 0, the answer when the user may
    // discard but no row could be removed.
    EXPECT_EQ(gone.at(0).at(0).toInt(), -1);
    // Gives a late discardAsked the time to arrive before its absence is checked.
    test::spinFor(50);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(wait(database->scalar(u"SELECT COUNT(*) FROM sync_queues"_s)).toInt(), 1);

    grant({QString::fromLatin1(SyncStatusController::discardPermission)});
    EXPECT_TRUE(status->canDiscard());
    status->discard({row});
    ASSERT_TRUE(test::spinUntil([&] { return gone.count() == 2; }));
    // The spy still holds the refusal at index 0, so the successful discard is the entry at index
    // 1.
    EXPECT_EQ(gone.at(1).at(0).toInt(), 1);
    EXPECT_EQ(wait(database->scalar(u"SELECT COUNT(*) FROM sync_queues"_s)).toInt(), 0);
    SessionProfileStore::resetForTests(); // the next test starts undecided again
    AccessControlProvider::resetForTests();
}

} // namespace sync_queue_screen_test
} // namespace brovan
