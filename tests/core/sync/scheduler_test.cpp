#include "core/database/scope_ticket.h"
#include "core/database/unreadable_file_notice.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_scheduler.h"
#include "core/sync/sync_test_env.h"
#include "support/language_scope.h"
#include "support/stand_in_faults.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class SchedulerTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
        scheduler = std::make_unique<SyncScheduler>(*controller, [this]() -> SyncService& { return *service; });
        platform->lifecycle->setState(Lifecycle::State::Resumed);
    }
    void TearDown() override
    {
        scheduler.reset();
        controller.reset();
        SyncTest::TearDown();
    }
    // Lets the triggers fire, then waits for a run they started to end (a loaded
    // machine can take longer than any fixed pause).
    void settle()
    {
        spinFor(60);
        spinUntil([&] { return !controller->isSyncing(); });
        spinFor(20);
    }
    int runs(QSignalSpy& spy) { return int(spy.count()); }

    std::unique_ptr<SyncController> controller;
    std::unique_ptr<SyncScheduler> scheduler;
};

TEST_F(SchedulerTest, EachRiseRestartsTheShortPushTimerAndOnePushFollows)
{
    scheduler->start();
    settle();
    EXPECT_FALSE(scheduler->pushTimer().isActive());
    for (int i = 0; i < 3; ++i) {
        queue(u"CREATE"_s, u"Product"_s, i + 1, {});
        ASSERT_TRUE(spinUntil([&] { return scheduler->pushTimer().isActive(); }));
        EXPECT_EQ(scheduler->pushTimer().intervalMs(), SyncScheduler::pushDelayMs);
        EXPECT_TRUE(pushes().empty());
        scheduler->pushTimer().stop(); // the next rise must start it again by itself
    }
    scheduler->pushTimer().start(SyncScheduler::pushDelayMs);
    // The run's outcome is read as it ends: its pushed rows ask for the pull-back a moment
    // later, and on a loaded machine that run may have started before a later look.
    std::optional<QString> said;
    size_t pushed = 0;
    const auto ended = QObject::connect(controller.get(), &SyncController::runFinished, controller.get(), [&] {
        if (said)
            return;
        said = controller->state().message.value_or(QString());
        pushed = pushes().size();
    });
    scheduler->pushTimer().fireNow();
    ASSERT_TRUE(spinUntil([&] { return said.has_value(); }));
    QObject::disconnect(ended);
    EXPECT_EQ(pushed, 3u);
    EXPECT_EQ(*said,
        Localization::instance().t(u"auto.sync_upload_only"_s, {{u"pushed"_s, 3}, {u"failedSuffix"_s, QString()}}));
    // The emptied outbox lowers the count: no new push is asked for.
    settle();
    EXPECT_FALSE(scheduler->pushTimer().isActive());
}

// What the user just did shows at once: a write that reached the company's data on the
// server (an online document, a pushed row) is pulled back a moment later, pushes first,
// with no manual sync; the session's and the stream's own requests start nothing.
TEST_F(SchedulerTest, AWriteToTheCompanysDataIsPulledBackAtOnce)
{
    struct Case {
        const char* method;
        const char* path;
        bool writes;
    };
    const Case cases[] = {{"POST", "/sales/fast-billing", true}, {"PATCH", "/accounting/invoices/srv-1", true},
        {"DELETE", "/inventory/products/srv-2", true}, {"GET", "/accounting/invoices", false},
        {"POST", "/auth/refresh", false}, {"POST", "/sync/devices", false}, {"POST", "/notifications/read-all", false},
        {"POST", "/ai/agent/chat", false}, {"POST", "/authors", true}};
    for (const Case& c : cases)
        EXPECT_EQ(ApiClient::writesCompanyData(c.method, QString::fromLatin1(c.path)), c.writes) << c.method << " " << c.path;

    scheduler->start();
    settle();
    server.clearRequests();
    EXPECT_FALSE(scheduler->pullTimer().isActive());
    // The pull asked for is read as the write is announced (the scheduler, started first,
    // has heard it), and held there while the row is queued: on a loaded machine the rest
    // of the request's own ending, or the queueing, can outlast the short delay, and the
    // order checked below is that of one run.
    std::optional<int> askedMs;
    const auto heard = QObject::connect(&ApiClient::instance(), &ApiClient::companyDataWritten, scheduler.get(), [&] {
        if (askedMs || !scheduler->pullTimer().isActive())
            return;
        askedMs = scheduler->pullTimer().intervalMs();
        scheduler->pullTimer().start(60000);
    });
    wait(ApiClient::instance().postData(u"/sales/fast-billing"_s,
        QJsonObject{{u"clientRequestId"_s, u"r-1"_s}, {u"items"_s, QJsonArray{}}}));
    QObject::disconnect(heard);
    ASSERT_TRUE(askedMs.has_value()) << "an online sale asked for no pull";
    EXPECT_LE(*askedMs, 250);
    ASSERT_TRUE(scheduler->pullTimer().isActive());
    queue(u"CREATE"_s, u"Product"_s, 1, {});
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    scheduler->pullTimer().fireNow();
    ASSERT_TRUE(spinUntil([&] { return finished.count() >= 1; }));
    settle();
    // The sale, then the row queued meanwhile, then the pull that brings both home (the
    // device's own registration before its first pull is no step of its own).
    std::vector<std::string> order;
    for (const auto& r : server.requests())
        // (The run's device check-in is no write of the company's data.)
        if ((r.method != "GET" || r.path == "/api/sync/pull") && r.path != "/api/sync/devices")
            order.push_back(r.method + " " + r.path);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "POST /api/sales/fast-billing");
    EXPECT_EQ(order[1].rfind("POST ", 0), 0u) << order[1];
    EXPECT_EQ(order[2], "GET /api/sync/pull");
    EXPECT_LE(SyncScheduler::pushDelayMs, 500) << "a local write goes out at once";
}

TEST_F(SchedulerTest, StartingWithRowsPendingAsksForAPush)
{
    queue(u"CREATE"_s, u"Product"_s, 1, {});
    queue(u"CREATE"_s, u"Product"_s, 2, {});
    scheduler->start();
    EXPECT_TRUE(spinUntil([&] { return scheduler->pushTimer().isActive(); }));
}

TEST_F(SchedulerTest, AFiringTimerAfterSignOutDoesNothing)
{
    queue(u"CREATE"_s, u"Product"_s, 1, {});
    scheduler->start();
    ASSERT_TRUE(spinUntil([&] { return scheduler->pushTimer().isActive(); }));
    TokenStore::resetForTests();
    scheduler->pushTimer().fireNow();
    settle();
    EXPECT_TRUE(pushes().empty());
    EXPECT_FALSE(controller->isSyncing());
}

// A timer started in a session that has ended since (a sign-out, another sign-in, a
// switch) starts no run, also once the next session has started the engine again: the
// push, the pull after a write and the wake-up of a row in back-off were that session's.
TEST_F(SchedulerTest, ATimerOfAnEndedSessionStartsNoRunInTheNextOne)
{
    struct Case {
        const char* name;
        SyncTimer& (SyncScheduler::*timer)();
    };
    const Case cases[] = {{"the push", &SyncScheduler::pushTimer}, {"the pull after a write", &SyncScheduler::pullTimer},
        {"the wake-up", &SyncScheduler::wakeTimer}};
    queue(u"CREATE"_s, u"Product"_s, 1, {});
    scheduler->start();
    ASSERT_TRUE(spinUntil([&] { return scheduler->pushTimer().isActive(); }));
    scheduler->pushTimer().stop();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncTimer& timer = (scheduler.get()->*c.timer)();
        timer.start(60000);
        ScopeTicket::endSession();
        scheduler->start(); // the next sign-in
        QSignalSpy finished(controller.get(), &SyncController::runFinished);
        timer.fireNow();
        settle();
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(pushes().empty());
    }
}

TEST_F(SchedulerTest, ConnectivityComingBackForcesASyncAtMostEveryTwoMinutes)
{
    scheduler->start();
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    const auto back = [&](qint64 atSecs) {
        platform->clock->set(QDateTime::fromSecsSinceEpoch(1700000000 + atSecs));
        platform->connectivity->setOnline(false);
        platform->connectivity->setOnline(true);
        settle();
    };
    back(0);
    back(119);
    EXPECT_EQ(runs(finished), 1);
    back(121);
    EXPECT_EQ(runs(finished), 2);
    platform->connectivity->setOnline(false); // the no-connection kind alone starts nothing
    settle();
    EXPECT_EQ(runs(finished), 2);
}

TEST_F(SchedulerTest, ReturningToTheForegroundSyncsAtMostEveryThirtySeconds)
{
    scheduler->start();
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    const auto resume = [&](qint64 atSecs) {
        platform->clock->set(QDateTime::fromSecsSinceEpoch(1700000000 + atSecs));
        platform->lifecycle->setState(Lifecycle::State::Hidden);
        platform->lifecycle->setState(Lifecycle::State::Resumed);
        settle();
    };
    resume(0);
    resume(29);
    EXPECT_EQ(runs(finished), 1);
    resume(30);
    EXPECT_EQ(runs(finished), 2);
    EXPECT_TRUE(SyncScheduler::shouldSyncOnResume(std::nullopt, 0));
    EXPECT_FALSE(SyncScheduler::shouldSyncOnResume(1000, 30999));
}

TEST_F(SchedulerTest, APushAskedForDuringARunIsCarriedOutWhenTheRunEnds)
{
    // The first push's answer is held until the second row is queued and its push asked
    // for, so the run is still going then however slow the machine is.
    queue(u"CREATE"_s, u"Product"_s, 1, {});
    RouteHold hold("POST", "/api/inventory/products");
    server.setMiddleware(hold.middleware());
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    auto running = controller->syncNow();
    ASSERT_TRUE(hold.waitHeld(1, 30000));
    queue(u"CREATE"_s, u"Product"_s, 2, {}); // queued after the run read the outbox
    wait(controller->pushNow()); // dropped for now: a run is going on
    EXPECT_EQ(runs(finished), 0);
    hold.release();
    wait(std::move(running));
    server.setMiddleware({});
    EXPECT_EQ(runs(finished), 2);
    EXPECT_EQ(pushes().size(), 2u);
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

struct MessageCase {
    const char* name;
    const char* language;
    int ok;
    int failing;
    bool offline;
    const char* expect;
};

class PushMessageTest : public SchedulerTest, public ::testing::WithParamInterface<MessageCase> { };

TEST_P(PushMessageTest, PushNowReportsItsCounts)
{
    const MessageCase& k = GetParam();
    LanguageScope language(QString::fromLatin1(k.language));
    for (int i = 0; i < k.ok; ++i)
        queue(u"CREATE"_s, u"Product"_s, i + 1, {});
    for (int i = 0; i < k.failing; ++i)
        queue(u"UPDATE"_s, u"Product"_s, 100 + i, {{u"remoteId"_s, u"missing"_s}}); // 404
    platform->connectivity->setOnline(!k.offline);
    const auto before = controller->state().lastSyncedAt;
    wait(controller->pushNow());
    EXPECT_FALSE(controller->isSyncing());
    if (k.offline) {
        EXPECT_TRUE(controller->messageText() == Localization::instance().t(u"auto.no_internet_connection"_s));
    } else {
        EXPECT_EQ(controller->messageText(), QString::fromUtf8(k.expect));
        EXPECT_NE(controller->state().lastSyncedAt, before);
    }
    // Only a failure or a warning is told as a problem (drawn in red), a clean run's count never.
    EXPECT_EQ(controller->messageIsProblem(), k.offline || k.failing > 0);
}

INSTANTIATE_TEST_SUITE_P(Messages, PushMessageTest,
    ::testing::Values(MessageCase{"SomeFailed", "en", 3, 1, false, "↑ 3 uploaded, 1 failed"},
        MessageCase{"NoneFailed", "en", 3, 0, false, "↑ 3 uploaded"},
        MessageCase{"NothingToSend", "en", 0, 0, false, "↑ 0 uploaded"},
        MessageCase{"SomeFailedBengali", "bn", 3, 1, false, "↑ ৩টি আপলোড হয়েছে, ১ ব্যর্থ"},
        MessageCase{"NoneFailedBengali", "bn", 3, 0, false, "↑ ৩টি আপলোড হয়েছে"},
        MessageCase{"Offline", "en", 1, 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, SyncNowPullsWhenForcedOrStaleAndStoresThePullTime)
{
    wait(controller->syncNow());
    const auto first = Platform::preferences().getInt(SyncController::lastPullKey);
    ASSERT_TRUE(first); // no pull had run yet
    platform->clock->advanceSecs(599);
    wait(controller->syncNow());
    EXPECT_EQ(Platform::preferences().getInt(SyncController::lastPullKey), first);
    platform->clock->advanceSecs(1);
    wait(controller->syncNow());
    EXPECT_GT(*Platform::preferences().getInt(SyncController::lastPullKey), *first);
    EXPECT_FALSE(controller->messageText().isEmpty());
}

TEST_F(SchedulerTest, QueueOperationsLeaveRunningAndFinishedRowsAlone)
{
    const qint64 failed = queue(u"CREATE"_s, u"Product"_s, 1, {});
    const qint64 syncing = queue(u"CREATE"_s, u"Product"_s, 2, {});
    const qint64 rejected = queue(u"UPDATE"_s, u"RestaurantOrderItem"_s, 3, {});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5, last_error = 'boom' WHERE id = ?"_s, {failed});
    exec(u"UPDATE sync_queues SET status = 'syncing' WHERE id = ?"_s, {syncing});
    exec(u"UPDATE sync_queues SET status = 'rejected', is_synced = 1 WHERE id = ?"_s, {rejected});

    EXPECT_FALSE(wait(controller->discardOp(syncing)));
    EXPECT_FALSE(wait(controller->discardOp(rejected)));
    EXPECT_EQ(wait(service->pendingCount()), 2);

    wait(service->retryOp(rejected));
    EXPECT_EQ(outboxRow(rejected).status, u"rejected"_s);
    wait(service->retryOp(failed));
    EXPECT_EQ(outboxRow(failed).status, u"pending"_s);
    EXPECT_EQ(outboxRow(failed).lastError.value_or(QString()), u"boom"_s);
    exec(u"UPDATE sync_queues SET status = 'failed' WHERE id = ?"_s, {failed});
    wait(service->retryFailed());
    EXPECT_FALSE(outboxRow(failed).lastError);

    wait(controller->clearSynced());
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues"_s).toInt(), 2);
    EXPECT_TRUE(wait(controller->discardOp(failed)));
}

TEST_F(SchedulerTest, ThePendingCountFollowsTheOutboxAtOnce)
{
    auto* count = service->watchPendingCount(this->controller.get());
    ASSERT_TRUE(spinUntil([&] { return count->isReady(); }));
    EXPECT_EQ(count->value(), 0);
    const qint64 id = queue(u"CREATE"_s, u"Product"_s, 1, {});
    ASSERT_TRUE(spinUntil([&] { return count->value() == 1; }));
    wait(controller->pushNow());
    ASSERT_TRUE(spinUntil([&] { return count->value() == 0; }));
    EXPECT_EQ(outboxRow(id).status, u"synced"_s);
}

// The unsent count is noted beside the file as it changes: should the file's key be
// lost, the notice can still say how many changes never reached the server.
TEST_F(SchedulerTest, TheUnsentCountIsNotedBesideTheFile)
{
    scheduler->start();
    queue(u"CREATE"_s, u"Customer"_s, 1, {});
    queue(u"CREATE"_s, u"Customer"_s, 2, {});
    EXPECT_TRUE(spinUntil([&] { return UnreadableFileNotice::unsentNoted(db->filePath()) == 2; }));
    scheduler->dispose();
    wait(controller->pushNow());
    scheduler->start();
    EXPECT_TRUE(spinUntil([&] { return UnreadableFileNotice::unsentNoted(db->filePath()) == 0; }));
}

} // namespace
} // namespace brovan::test
