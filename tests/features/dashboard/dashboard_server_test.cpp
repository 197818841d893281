/*
 * Runs the dashboard's key figures, the notification feed and the dashboard's start-up against a
 * scripted local server and replaceable hooks. Most tests seed or override an answer, wait for the
 * repository, controller or fetch to settle, then check the values and, where it matters, the
 * requests that were sent. Controllers load on their own once constructed, so an answer or a
 * language that the first load must see is set before the object is made. The start-up tests swap
 * the hooks of the shared DashboardStartUp for counters and put them back afterwards.
 */
#include "dashboard_test_env.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/providers/dashboard_controller.h"
#include "features/notifications/data/notification_repository.h"
#include "features/notifications/providers/notifications_controller.h"
#include "platform/platform.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace dashboard_server_test {

using test::DashboardTest;
using test::ScriptedResponse;
using test::wait;

using DashboardServerTest = DashboardTest;

// Two answers are combined into one record, so the test checks the figures, the order of the two
// requests, and that losing either the second answer or the sign-in yields no record at all.
TEST_F(DashboardServerTest, KeyFiguresAskFullThenSummaryAndFailWhole)
{
    // The server's books: a bank account opened with 50,000 and 48,400 of cash banked;
    // 102,400 of capital brought in as cash, so 54,000 cash is left.
    standIn.seedRecord("/banking/accounts", "bank-1", QJsonObject{{u"name"_s, u"Current"_s}, {u"openingBalance"_s, 50000},
        {u"openingBalanceDate"_s, u"2026-01-01"_s}});
    // This one credit moves both figures: it raises the bank from 50,000 to 98,400 and, being cash
    // that was banked, lowers the cash from 102,400 to 54,000.
    standIn.seedRecord("/banking/transactions", "btx-1", QJsonObject{{u"bankAccountId"_s, u"bank-1"_s},
        {u"creditAmount"_s, 48400}, {u"debitAmount"_s, 0}, {u"transactionDate"_s, u"2026-01-02T05:00:00Z"_s}});
    standIn.seedRecord("/accounting/journal-entries", "je-1", QJsonObject{{u"entryNumber"_s, u"JE-1"_s},
        {u"entryDate"_s, u"2026-01-01"_s}, {u"status"_s, u"posted"_s},
        {u"lines"_s, QJsonArray{QJsonObject{{u"account"_s, QJsonObject{{u"code"_s, u"1110"_s}}}, {u"debitAmount"_s, 102400}},
                         QJsonObject{{u"account"_s, QJsonObject{{u"code"_s, u"3100"_s}}}, {u"creditAmount"_s, 102400}}}}});
    auto k = wait(fetchDashboardKpi(ApiClient::instance()));
    ASSERT_TRUE(k);
    EXPECT_DOUBLE_EQ(k->bank, 50000 + 48400);
    EXPECT_DOUBLE_EQ(k->cash, 102400 - 48400) << "cash and bank make the full answer's cash balance";
    const auto reqs = server.requests();
    // Only paths with "dashboard" in them are compared, so other requests in the log cannot upset
    // the expected order.
    std::vector<std::string> paths;
    for (const auto& r : reqs)
        if (r.path.find("dashboard") != std::string::npos)
            paths.push_back(r.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/accounting/reports/dashboard-full", "/api/accounting/reports/dashboard-summary"}));

    // Only the summary is replaced; the full report still answers, so an empty result here means
    // the first answer was dropped along with the second.
    server.on("GET", "/api/accounting/reports/dashboard-summary", ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"gone"_s}}));
    EXPECT_FALSE(wait(fetchDashboardKpi(ApiClient::instance()))) << "no half record";

    wait(TokenStore::clear());
    // The log is emptied after signing out, so whatever it holds next comes from the fetch below
    // alone.
    server.clearRequests();
    EXPECT_FALSE(wait(fetchDashboardKpi(ApiClient::instance())));
    EXPECT_TRUE(server.requests().empty()) << "signed out: nothing asked";
}

// Each change is checked by reading the feed again, because the list already held is a copy from
// before the change. The feed starts with three notices, and the two checks add one each.
TEST_F(DashboardServerTest, FeedReadsMarksAndChecks)
{
    NotificationRepository repo(ApiClient::instance());
    auto feed = wait(repo.fetchFeed());
    ASSERT_EQ(feed.size(), 3);
    EXPECT_FALSE(feed[0].isRead);
    EXPECT_EQ(feed[0].id, u"3"_s) << "a numeric id as its decimal text";
    EXPECT_EQ(server.requestsTo("GET", "/api/notifications/feed").at(0).query.find("limit")->second, "30");

    wait(repo.markRead(feed[0].id));
    EXPECT_TRUE(wait(repo.fetchFeed())[0].isRead);
    wait(repo.markAllRead());
    for (const auto& n : wait(repo.fetchFeed()))
        EXPECT_TRUE(n.isRead);
    // The order of these two calls fixes the order expected below: the newest notice comes first,
    // so low_stock is at 0 and overdue at 1, with 3 + 2 = 5 in all.
    wait(repo.triggerOverdue());
    wait(repo.triggerLowStock());
    feed = wait(repo.fetchFeed());
    EXPECT_EQ(feed.size(), 5);
    EXPECT_EQ(feed[0].type, u"low_stock"_s);
    EXPECT_EQ(feed[1].type, u"overdue"_s);
}

TEST_F(DashboardServerTest, ANoticeWithoutAnIdIsNeverMarkedAndAFailedMarkIsShown)
{
    // The id is absent and isRead is a string here, so this covers both a missing field and one of
    // the wrong type; the missing type falls back to "system".
    const AppNotification n = AppNotification::fromJson(test::obj(R"({"title":"x","isRead":"true"})"));
    EXPECT_TRUE(n.id.isEmpty()) << "not the text null";
    EXPECT_FALSE(n.isRead) << "only the boolean true is read";
    EXPECT_EQ(n.type, u"system"_s);
    NotificationRepository repo(ApiClient::instance());
    server.clearRequests();
    EXPECT_THROW(wait(repo.markRead(QString())), NotificationException);
    EXPECT_TRUE(server.requests().empty()) << "no POST to /notifications//read";

    // The three shapes are treated differently: an object in place of the list is an error, null
    // is an empty feed, and in a list an entry that is not an object is skipped, so [1, {"id":1}]
    // gives one notice.
    EXPECT_THROW(NotificationRepository::readFeed(test::obj(R"({"items":{}})")), NotificationException);
    EXPECT_TRUE(NotificationRepository::readFeed(test::obj(R"({"items":null})")).isEmpty());
    EXPECT_EQ(NotificationRepository::readFeed(test::obj(R"({"items":[1,{"id":1}]})")).size(), 1);

    NotificationsController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return ctl.loaded(); }));
    // Attached only after the feed has loaded, so the count of 1 awaited below belongs to the
    // failed mark.
    QSignalSpy notices(&ctl, &NotificationsController::notice);
    server.on("POST", "/api/notifications/3/read", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
    ctl.markRead(u"3"_s, false);
    ASSERT_TRUE(test::spinUntil([&] { return notices.count() == 1; }));
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_FALSE(ctl.items().at(0).toMap().value(u"isRead"_s).toBool()) << "the row stays as it was";
}

// A notice's time written without an offset is the company's wall time, whatever zone
// the computer runs in: a notice of five minutes ago is five minutes old on a laptop left
// in UTC too, not "just now" for six hours.
TEST_F(DashboardServerTest, ANoticesTimeWithoutAnOffsetIsTheCompanysWallTime)
{
    // 05:55 UTC is 11:55 at +06:00, so all four texts below name this same moment.
    const qint64 moment = QDateTime(QDate(2026, 3, 15), QTime(5, 55), Qt::UTC).toMSecsSinceEpoch();
    for (const char* zone : {"UTC", "Asia/Tokyo", "Asia/Dhaka"}) {
        // Set anew on each pass, so every text is parsed under this machine zone; a parser that
        // used the machine's zone would give three different moments for the texts without an
        // offset.
        test::ScopedTimeZone machine(zone);
        for (const char* text : {"2026-03-15T11:55:00", "2026-03-15T11:55:00.000", "2026-03-15T05:55:00Z",
                 "2026-03-15T11:55:00+06:00"}) {
            const AppNotification n = AppNotification::fromJson(QJsonObject{{u"createdAt"_s, QString::fromLatin1(text)}});
            ASSERT_TRUE(n.createdAt.has_value()) << zone << " " << text;
            EXPECT_EQ(n.createdAt->toMSecsSinceEpoch(), moment) << zone << " " << text;
        }
        EXPECT_FALSE(AppNotification::fromJson(QJsonObject{{u"createdAt"_s, u"yesterday"_s}}).createdAt.has_value());
    }
}

TEST_F(DashboardServerTest, RelativeTimesOfNotices)
{
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0));
    struct Case {
        qint64 secsAgo;
        QString expected;
    };
    Localization::instance().chooseLanguage(u"en"_s);
    // The cases sit at the edges of each unit, where the count is cut down and not rounded: 3,599
    // seconds is still 59 minutes and 86,340 seconds still 23 hours, while 86,400 is the first
    // full day. The -30 is a notice from 30 seconds in the future, as when two clocks disagree,
    // and must not give a negative count.
    const Case cases[] = {{59, u"Just now"_s}, {-30, u"Just now"_s}, {59 * 60 + 59, u"59 min ago"_s},
        {23 * 3600 + 59 * 60, u"23 h ago"_s}, {24 * 3600, u"1 day ago"_s}, {2 * 24 * 3600, u"2 days ago"_s}};
    for (const Case& c : cases)
        EXPECT_EQ(NotificationsController::agoText(now.addSecs(-c.secsAgo), now), c.expected) << c.secsAgo;

    // A Bengali page writes the count in its own digits.
    const Case bengali[] = {{12 * 60, u"১২ মিনিট আগে"_s}, {5 * 3600, u"৫ ঘণ্টা আগে"_s}, {3 * 24 * 3600, u"৩ দিন আগে"_s}};
    test::LanguageScope bn(u"bn"_s);
    for (const Case& c : bengali)
        EXPECT_EQ(NotificationsController::agoText(now.addSecs(-c.secsAgo), now), c.expected) << c.secsAgo;
}

// The feed on screen when the page's language changes says its relative times in the
// new language (and its digits), as of the moment it was read, without reading it again.
TEST_F(DashboardServerTest, TheFeedShownFollowsASwitchOfLanguage)
{
    test::LanguageScope en(u"en"_s);
    NotificationsController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return ctl.loaded(); }));
    const int reads = server.count("GET", "/api/notifications/feed");
    // Taken once and reused for all three checks, since the wording must stay tied to the time of
    // the reading and not to the time of the switch.
    const QDateTime now = Platform::clock().now();
    // Expected words come from agoText in whichever language is current, so a row left in the old
    // language fails. An ASSERT that fails in here leaves only this lambda, and the test goes on.
    const auto expectWorded = [&](const char* lang) {
        SCOPED_TRACE(lang);
        const QVariantList items = ctl.items();
        ASSERT_EQ(items.size(), 3);
        for (const QVariant& v : items) {
            const QVariantMap item = v.toMap();
            ASSERT_TRUE(item.value(u"createdAt"_s).toDateTime().isValid());
            EXPECT_EQ(item.value(u"ago"_s).toString(), NotificationsController::agoText(item.value(u"createdAt"_s).toDateTime(), now));
        }
    };
    expectWorded("en");
    const QString english = ctl.items().at(0).toMap().value(u"ago"_s).toString();
    QSignalSpy changed(&ctl, &NotificationsController::changed);
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_GE(changed.count(), 1);
        // Guards the comparison itself: if the switch changed no words, the check that follows
        // would pass without proving anything.
        EXPECT_NE(ctl.items().at(0).toMap().value(u"ago"_s).toString(), english);
        expectWorded("bn");
    }
    expectWorded("en");
    EXPECT_EQ(server.count("GET", "/api/notifications/feed"), reads);
}

// A feed that could not be read says why until it is read again; the words follow a
// switch of language meanwhile and are those a screen opened in the new language shows.
TEST_F(DashboardServerTest, TheFeedsFailureFollowsASwitchOfLanguage)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    // The actions run when the loop reaches them, not when the list is built, and each one stays
    // in force for the cases after it.
    const std::vector<Case> cases{
        {"an answer of the wrong shape",
            [&] { server.on("GET", "/api/notifications/feed", ScriptedResponse::json(QJsonObject{{u"items"_s, QJsonObject{}}})); }},
        {"a bare status", [&] { server.on("GET", "/api/notifications/feed", ScriptedResponse::text(500, "")); }},
        {"signed out", [&] { wait(TokenStore::clear()); }}, // last: nobody is signed in after it
    };
    // The failures come while the page is in English.
    test::LanguageScope en(u"en"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Made after the failure is arranged, so its very first load meets it.
        NotificationsController shown;
        ASSERT_TRUE(test::spinUntil([&] { return !shown.loading() && !shown.error().isEmpty(); }));
        const QString english = shown.error();
        {
            test::LanguageScope bn(u"bn"_s);
            // Loads and fails entirely in Bengali, which makes its error the reference text for
            // the older controller without spelling out a translation here.
            NotificationsController fresh;
            ASSERT_TRUE(test::spinUntil([&] { return !fresh.loading() && !fresh.error().isEmpty(); }));
            const QString bengali = fresh.error();
            EXPECT_NE(bengali.toStdString(), english.toStdString());
            EXPECT_EQ(shown.error().toStdString(), bengali.toStdString()) << "after a switch to Bengali";
        }
        EXPECT_EQ(shown.error().toStdString(), english.toStdString()) << "and back to English";
    }
}

// Replaces every outside step of start-up with a counter or a flag, so a test can tell which steps
// ran and how often. A test changes claimFails or a single hook between dashboards; the counts run
// on across all dashboards of one test.
class DashboardStartUpTest : public DashboardTest {
protected:
    void SetUp() override
    {
        DashboardTest::SetUp();
        DashboardStartUp& s = DashboardStartUp::current();
        s.signedIn = [] { return true; };
        s.claimScope = [this]() -> QCoro::Task<> {
            ++claims;
            // Thrown inside a coroutine, so the exception is kept in the task and reaches the code
            // that awaits it. The claim is counted before this, so claims counts attempts, failed
            // ones included.
            if (claimFails)
                throw std::runtime_error("file belongs to another company");
            co_return;
        };
        s.syncNow = [this] { ++syncs; };
        // Counts the first call only, so schedulerStarts is 0 or 1 however many dashboards call
        // the hook.
        s.startScheduler = [this] { schedulerStarts += schedulerStarted ? 0 : 1; schedulerStarted = true; };
        s.startRealtime = [this] { ++realtimeCalls; };
        s.refreshProfile = [this] { ++profiles; };
        s.reportFailure = [this](const QString& m) { failure = m; };
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they must be dropped before it is destroyed;
        // otherwise the shared object would keep calling into a dead one.
        DashboardStartUp::resetForTests();
        DashboardTest::TearDown();
    }
    int claims = 0, syncs = 0, schedulerStarts = 0, realtimeCalls = 0, profiles = 0;
    bool schedulerStarted = false;
    bool claimFails = false;
    QString failure;
};

TEST_F(DashboardStartUpTest, EachNewDashboardSyncsOnceAndAFailedClaimIsSaid)
{
    for (int i = 0; i < 2; ++i) {
        DashboardController ctl;
        // The spy is attached before startUp so that a finish signalled at once is not missed.
        QSignalSpy done(&ctl, &DashboardController::startUpFinished);
        ctl.startUp();
        ctl.startUp(); // once per dashboard
        ASSERT_TRUE(test::spinUntil([&] { return done.count() == 1; }));
    }
    // Four calls of startUp on two dashboards make two claims, since the repeated call on the same
    // dashboard does nothing.
    EXPECT_EQ(claims, 2);
    EXPECT_EQ(syncs, 2);
    EXPECT_EQ(schedulerStarts, 1);
    EXPECT_EQ(profiles, 2);
    EXPECT_TRUE(failure.isEmpty());

    claimFails = true;
    {
        DashboardController ctl;
        QSignalSpy done(&ctl, &DashboardController::startUpFinished);
        ctl.startUp();
        // The finish is signalled after a failed claim too, so waiting for it does not hang.
        ASSERT_TRUE(test::spinUntil([&] { return done.count() == 1; }));
    }
    EXPECT_EQ(syncs, 2) << "nothing syncs into a file of another company";
    EXPECT_TRUE(failure.contains(u"another company"_s)) << failure.toStdString();
    claimFails = false;
    {
        DashboardController ctl;
        QSignalSpy done(&ctl, &DashboardController::startUpFinished);
        ctl.startUp();
        ASSERT_TRUE(test::spinUntil([&] { return done.count() == 1; }));
    }
    EXPECT_EQ(syncs, 3) << "the next dashboard tries again";

    // Signed out, start-up still finishes but makes no claim: claims stays at 2 + 1 + 1 = 4 from
    // the dashboards above.
    DashboardStartUp::current().signedIn = [] { return false; };
    DashboardController ctl;
    QSignalSpy done(&ctl, &DashboardController::startUpFinished);
    ctl.startUp();
    ASSERT_TRUE(test::spinUntil([&] { return done.count() == 1; }));
    EXPECT_EQ(claims, 4);
}

TEST(SyncControllerStartFailure, TheMessageSaysWhyNothingIsSent)
{
    // The service is supplied by a function that throws, so the test also shows that reporting a
    // start failure and reading its message never ask for the service.
    SyncController c([]() -> SyncService& { throw std::logic_error("unused"); });
    c.reportStartFailure(u"bound elsewhere"_s);
    EXPECT_EQ(c.messageText(), u"bound elsewhere"_s);
}

} // namespace dashboard_server_test
} // namespace brovan
