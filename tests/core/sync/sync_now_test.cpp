#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "pull_test_env.h"
#include "support/stand_in_faults.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct DueCase {
    const char* name;
    std::optional<qint64> lastMs;
    bool due;
};
class PullDueTest : public ::testing::TestWithParam<DueCase> { };

TEST_P(PullDueTest, DecidesWhetherAnUnforcedSyncPulls)
{
    EXPECT_EQ(SyncController::pullDue(GetParam().lastMs, 1'700'000'000'000), GetParam().due);
}

INSTANTIATE_TEST_SUITE_P(Due, PullDueTest,
    ::testing::Values(DueCase{"Never", std::nullopt, true}, DueCase{"Now", 1'700'000'000'000, false},
        DueCase{"JustUnderTenMinutes", 1'700'000'000'000 - 599'999, false},
        DueCase{"TenMinutes", 1'700'000'000'000 - 600'000, true},
        DueCase{"InTheFuture", 1'700'000'000'000 + 3'600'000, true}),
    [](const auto& info) { return std::string(info.param.name); });

class SyncNowTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
    }
    void TearDown() override
    {
        controller.reset();
        PullTest::TearDown();
    }
    QString message() const { return controller->state().message.value_or(QString()); }
    std::unique_ptr<SyncController> controller;
};

TEST_F(SyncNowTest, ParkedChangesShowInTheStatusUntilTheyApply)
{
    seeded();
    standIn.putRow("invoice_items", "l1", {{u"invoice_id"_s, u"inv1"_s}, {u"description"_s, u"x"_s}});
    wait(controller->syncNow(true));
    auto& l10n = Localization::instance();
    const QString pulled = l10n.t(u"auto.sync_upload_download"_s, {{u"pushed"_s, 0}, {u"pulled"_s, 1}, {u"failedSuffix"_s, QString()}});
    EXPECT_EQ(message(), pulled + l10n.t(u"auto.sync_parked_suffix"_s, {{u"parked"_s, 1}}));
    EXPECT_EQ(controller->parkedCount(), 1);

    standIn.putRow("invoices", "inv1", {{u"invoice_number"_s, u"I-1"_s}});
    wait(controller->syncNow(true));
    EXPECT_EQ(controller->parkedCount(), 0);
    EXPECT_FALSE(message().contains(l10n.t(u"auto.sync_parked_suffix"_s, {{u"parked"_s, 1}})));
}

// A sync asked for while another runs is served by one more run after it, and the
// status says what the two brought together. At the first sign-in the dashboard's sync
// seeds the file and the sign-in's own, asked for meanwhile, finds nothing new: the line
// read "↓ 0 downloaded" over a file just filled.
TEST_F(SyncNowTest, ASyncAskedWhileTheSeedRunsKeepsWhatTheSeedBroughtInTheStatus)
{
    for (const char* id : {"p1", "p2", "p3"})
        standIn.putRow("products", id, product(QString::fromLatin1(id)));
    auto& l10n = Localization::instance();
    const auto summary = [&](int pushed, int pulled) {
        return l10n.t(u"auto.sync_upload_download"_s, {{u"pushed"_s, pushed}, {u"pulled"_s, pulled}, {u"failedSuffix"_s, QString()}});
    };
    auto seeding = controller->syncNow(false); // never pulled: it seeds
    ASSERT_TRUE(controller->state().isSyncing);
    auto signIn = controller->syncNow(true, true);
    wait(std::move(signIn)); // returns at once: asked for after the running one
    wait(std::move(seeding)); // with the run asked for meanwhile
    EXPECT_EQ(rowsOf(u"products"_s), 3);
    EXPECT_EQ(server.count("GET", "/api/sync/export"), 1);
    EXPECT_EQ(message(), summary(0, 3));

    // A sync of its own afterwards says what it brought: nothing new.
    wait(controller->syncNow(true));
    EXPECT_EQ(message(), summary(0, 0));
}

// The service a run began on can be replaced while its push waits on the database (a
// reset of the file within the same session renews it): the run then pulls with nothing,
// instead of calling into the service that is gone.
TEST_F(SyncNowTest, ARunWhoseServiceIsReplacedMidwayDoesNotPullWithIt)
{
    for (const bool realtime : {false, true}) {
        SCOPED_TRACE(realtime ? "real-time run" : "sync now");
        auto run = realtime ? controller->syncFromRealtime() : controller->syncNow(true, true);
        ASSERT_TRUE(controller->state().isSyncing);
        // Renewed as the provider renews it: a new one in its place, the old one deleted.
        std::unique_ptr<SyncService> old = std::exchange(service, std::make_unique<SyncService>(*db, ApiClient::instance()));
        old.reset();
        wait(std::move(run));
        EXPECT_FALSE(controller->state().isSyncing);
        for (const auto& r : server.requests())
            EXPECT_NE(r.method, "GET") << r.path;
    }
}

// The run asked for meanwhile does not start while runs are held (a company switch):
// what the first run brought belongs to the company it ran for, not to the next sync.
TEST_F(SyncNowTest, AHeldRunCarriesNoCountsIntoTheNextSync)
{
    for (const char* id : {"p1", "p2", "p3"})
        standIn.putRow("products", id, product(QString::fromLatin1(id)));
    auto& l10n = Localization::instance();
    auto seeding = controller->syncNow(false);
    ASSERT_TRUE(controller->state().isSyncing);
    auto asked = controller->syncNow(true, true);
    wait(std::move(asked));
    auto hold = controller->holdRuns();
    wait(std::move(seeding));
    wait(std::move(hold));
    EXPECT_EQ(server.count("GET", "/api/sync/export"), 1) << "nothing ran while held";
    controller->releaseRuns();

    wait(controller->syncNow(true));
    EXPECT_EQ(message().toStdString(),
        l10n.t(u"auto.sync_upload_download"_s, {{u"pushed"_s, 0}, {u"pulled"_s, 0}, {u"failedSuffix"_s, QString()}}).toStdString());
}

TEST_F(SyncNowTest, ADroppedChangeIsNamedInTheStatus)
{
    seeded();
    exec(u"INSERT INTO parked_changes (entity_table, row_id, payload, retry_count) VALUES ('invoice_items', 'l9', "
         u"'{\"invoice_id\":\"nowhere\"}', 8)"_s);
    wait(controller->syncNow(true)); // the retries before and after the pages: 9, then 10
    EXPECT_TRUE(message().endsWith(Localization::instance().t(u"auto.sync_dropped_suffix"_s, {{u"dropped"_s, 1}})))
        << message().toStdString();
    ASSERT_EQ(controller->droppedChanges().size(), 1);
    EXPECT_TRUE(controller->droppedChanges()[0].startsWith(u"invoice_items/l9: "_s));
}

TEST_F(SyncNowTest, AFailedPullKeepsTheLastPullTimeSoTheNextSyncPullsAgain)
{
    seeded();
    platform->preferences->setInt(SyncController::lastPullKey, platform->clock->nowMs() - 700'000);
    const qint64 before = *platform->preferences->getInt(SyncController::lastPullKey);
    server.on("GET", "/api/sync/pull", ScriptedResponse::json(500, QJsonObject{}));
    wait(controller->syncNow());
    EXPECT_EQ(*platform->preferences->getInt(SyncController::lastPullKey), before);
    EXPECT_TRUE(message().startsWith(Localization::instance().t(u"auto.sync"_s)));
    wait(controller->syncNow());
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 2);
}

TEST_F(SyncNowTest, APullWithoutErrorIsStampedWithTheTimeItStarted)
{
    seeded();
    const qint64 start = platform->clock->nowMs();
    wait(controller->syncNow());
    EXPECT_EQ(platform->preferences->getInt(SyncController::lastPullKey), start);
    wait(controller->syncNow());
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 1); // not due again yet
}

// A sync outlives its screen's controller: the run ends without it, and a pull that
// ends after the controller went is not noted for it.
TEST_F(SyncNowTest, ARunWhoseControllerWentNotesNoPull)
{
    seeded();
    standIn.putRow("products", "p9", product(u"p9"_s));
    const int products = rowsOf(u"products"_s);
    const std::optional<qint64> before = platform->preferences->getInt(SyncController::lastPullKey);
    auto run = controller->syncNow(true);
    ASSERT_TRUE(controller->state().isSyncing);
    controller.reset();
    wait(std::move(run));
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 1) << "the pull still ran";
    EXPECT_EQ(rowsOf(u"products"_s), products + 1) << "and went through";
    EXPECT_EQ(platform->preferences->getInt(SyncController::lastPullKey), before);
}

// A live update whose session ended during its push (a sign-out) starts no pull on the
// old database's service, notes none and reports nothing.
TEST_F(SyncNowTest, ALiveUpdateWhoseSessionEndedMeanwhilePullsNothing)
{
    seeded();
    const int pulls = server.count("GET", "/api/sync/pull");
    const std::optional<qint64> before = platform->preferences->getInt(SyncController::lastPullKey);
    const QString shown = message();
    auto run = controller->syncFromRealtime();
    ASSERT_TRUE(controller->state().isSyncing);
    ScopeTicket::endSession();
    wait(std::move(run));
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), pulls);
    EXPECT_EQ(platform->preferences->getInt(SyncController::lastPullKey), before);
    EXPECT_FALSE(controller->state().isSyncing);
    EXPECT_EQ(message(), shown);
}

// A run asked for while another runs is served after it only in the session it was
// asked in. A session that ends meanwhile (its token refused for good, then the next
// user's sign-in) leaves the file of its company open until the sign-in binds the next
// one's: a push asked for by the session that ended would send that file's rows under
// the next session's tokens. What the next session asks for itself is still served.
TEST_F(SyncNowTest, ARunAskedForMeanwhileIsServedOnlyInTheSessionThatAskedForIt)
{
    seeded();
    // Each run's pull is held until what the test asks for meanwhile has been asked.
    RouteHold hold("GET", "/api/sync/pull");
    server.setMiddleware(hold.middleware());
    auto run = controller->syncNow(true);
    ASSERT_TRUE(hold.waitHeld(1, 30000)) << "the run is on its pull";
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    wait(controller->pushNow()); // remembered: a run is on
    wait(controller->syncFromRealtime());
    ScopeTicket::endSession();
    hold.release();
    wait(std::move(run));
    EXPECT_TRUE(pushes().empty()) << "a run asked for by the ended session went out: " << pushes().front().path;
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 1);

    // Asked for in the session there is now, while a run of its own is on: served.
    hold.arm();
    auto next = controller->syncNow(true);
    ASSERT_TRUE(hold.waitHeld(1, 30000));
    ASSERT_EQ(pushes().size(), 1u) << "the first customer goes with the run";
    const qint64 second = exec(u"INSERT INTO customers (name) VALUES ('Rahima')"_s);
    queue(u"CREATE"_s, u"Customer"_s, second, {{u"name"_s, u"Rahima"_s}});
    wait(controller->pushNow());
    hold.release();
    wait(std::move(next));
    server.setMiddleware({});
    EXPECT_EQ(pushes().size(), 2u) << "the second goes with the push asked for meanwhile";
}

} // namespace
} // namespace brovan::test
