#include "two_companies.h"

#include "core/database/company_store.h"
#include "core/database/scope_ticket.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/ui/remote_value.h"
#include "features/accounting/data/exchange_rate_api.h"
#include "features/accounting/data/report_fetch.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/restaurant/providers/restaurant_admin_controllers.h"
#include "features/restaurant/providers/restaurant_provider.h"
#include "support/stand_in_faults.h"

#include <QJsonArray>
#include <QPointer>

#include <atomic>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace company_switch_test {

// What ends the session or the scope while the work is on its way.
enum class Change { SignOut, Switch, ScopeChange };
// The background work that is on its way.
enum class Work { Push, Page, Stream, Refresh, List, Report, Modifiers, ModifierAdmin, Rates };

const char* nameOf(Change c)
{
    switch (c) {
    case Change::SignOut:
        return "SignOut";
    case Change::Switch:
        return "Switch";
    case Change::ScopeChange:
        return "ScopeChange";
    }
    return "?";
}

const char* nameOf(Work w)
{
    switch (w) {
    case Work::Push:
        return "Push";
    case Work::Page:
        return "Page";
    case Work::Stream:
        return "Stream";
    case Work::Refresh:
        return "Refresh";
    case Work::List:
        return "List";
    case Work::Report:
        return "Report";
    case Work::Modifiers:
        return "Modifiers";
    case Work::ModifierAdmin:
        return "ModifierAdmin";
    case Work::Rates:
        return "Rates";
    }
    return "?";
}

const std::string reportPath = "/api/accounting/reports/trial-balance";

// Signed in to company A, a piece of background work is started and its answer held by
// the server; then the user signs out, switches to company B or the database is bound
// to another scope; then the answer comes. The work must not crash, write to the file
// open after the change, keep or send the old session's tokens, or sign anybody in.
class SessionOverlapTest : public CompanySwitchTest, public ::testing::WithParamInterface<std::tuple<Change, Work>> {
protected:
    ~SessionOverlapTest() override
    {
        server.setMiddleware({});
        realtimeSyncServiceProvider().stop();
    }

    // Rows this process's connection changed since it opened the file it has open.
    qint64 changesOfOpenFile() { return scalar(u"SELECT total_changes()"_s).toLongLong(); }

    void change(Change c)
    {
        switch (c) {
        case Change::SignOut:
            ASSERT_TRUE(run(AuthService::logout(false)).ok());
            break;
        case Change::Switch:
            switched = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
            break;
        case Change::ScopeChange:
            ASSERT_TRUE(run(databaseProvider().claimScope(u"brovan_erp_0123456789abcdef.sqlite"_s)).ok());
            break;
        }
    }

    // Every request the server received from index `from` on that carries one of the tokens.
    int requestsWith(size_t from, const QStringList& tokens) const
    {
        const auto all = server.requests();
        int n = 0;
        for (size_t i = from; i < all.size(); ++i)
            for (const QString& t : tokens)
                if (!t.isEmpty() && all[i].header("authorization") == u"Bearer "_s + t)
                    ++n;
        return n;
    }

    std::optional<QString> secret(const QString& key) const { return platform.secrets->peek(key); }

    Outcome<Done> switched;
};

TEST_P(SessionOverlapTest, WorkOnItsWayNeverReachesTheSessionAfterTheChange)
{
    const auto [changeKind, work] = GetParam();
    signInToA();
    // Only what the test starts runs: no push or pull of the scheduler's, no stream.
    syncSchedulerProvider().dispose();
    realtimeSyncServiceProvider().stop();
    settle();
    const QString accessA = TokenStore::accessToken().value_or(QString());

    std::unique_ptr<RouteHold> hold;
    std::optional<QCoro::Task<SyncResult>> syncTask;
    std::optional<QCoro::Task<ApiResponse>> requestTask;
    std::optional<QCoro::Task<ReportResult>> reportTask;
    std::optional<QCoro::Task<bool>> modifierTask;
    std::optional<QCoro::Task<int>> ratesTask;
    std::unique_ptr<ModifierAdminController> modifierAdmin;
    QObject watcher;
    QPointer<RemoteValue> list;
    std::atomic<bool> streamNotice{false};
    const QString reportKeyA = ReportCache::storeKey(u"tb"_s);

    switch (work) {
    case Work::Push: {
        NewContact buyer;
        buyer.name = u"Asha buyer"_s;
        ASSERT_TRUE(run(ContactService(ContactRepository(databaseProvider())).addContact(buyer)).ok());
        hold = std::make_unique<RouteHold>("POST", "/api/accounting/contacts");
        server.setMiddleware(hold->middleware());
        syncTask.emplace(syncServiceProvider().processPendingQueue());
        break;
    }
    case Work::Page:
        companies.a.putRow("products", "prd-7", QJsonObject{{u"name"_s, u"Asha late"_s}});
        hold = std::make_unique<RouteHold>("GET", "/api/sync/pull");
        server.setMiddleware(hold->middleware());
        syncTask.emplace(syncServiceProvider().pullFromServer());
        break;
    case Work::Stream: {
        // Company A's stream tells of a change once the session has changed; a stream of
        // the session after it (opened again by the switch) tells of none.
        server.on("GET", "/api/sync/stream", Handler([&streamNotice, accessA](const RecordedRequest& r) {
            ScriptedResponse stream = ScriptedResponse::sse({QJsonObject{{u"type"_s, u"connected"_s}}}, 0, true);
            if (r.header("authorization") == u"Bearer "_s + accessA)
                stream.more = [&streamNotice]() -> std::vector<std::string> {
                    if (!streamNotice.exchange(false))
                        return {};
                    return {"data: {\"type\":\"changed\"}\n\n"};
                };
            return stream;
        }));
        const int streamsBefore = server.count("GET", "/api/sync/stream");
        realtimeSyncServiceProvider().start();
        // Open at the server, not only asked for: the connection counts as open once its
        // request is made, and a request still on its way at the change is recorded after
        // it, as if the old session had sent it then.
        ASSERT_TRUE(spinUntil([&] {
            return realtimeSyncServiceProvider().isConnected() && server.count("GET", "/api/sync/stream") > streamsBefore;
        })) << "the stream never reached the server";
        break;
    }
    case Work::Refresh: {
        // The access token is refused once: the client renews the session and asks again.
        auto refused = std::make_shared<std::atomic<bool>>(false);
        hold = std::make_unique<RouteHold>("POST", "/api/auth/refresh");
        server.setMiddleware(hold->middleware([refused](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
            if (r.path == reportPath && !refused->exchange(true))
                return ScriptedResponse::json(401, QJsonObject{{u"message"_s, u"Token expired"_s}});
            return next();
        }));
        requestTask.emplace(ApiClient::instance().getData(QString::fromStdString(reportPath).mid(4)));
        break;
    }
    case Work::List:
        hold = std::make_unique<RouteHold>("GET", "/api/accounting/accounts");
        server.setMiddleware(hold->middleware());
        list = FinanceOnlineProviders::accounts().watch(FinanceOnlineProviders::accountsKey(QString()), &watcher);
        break;
    case Work::Report:
        hold = std::make_unique<RouteHold>("GET", reportPath);
        server.setMiddleware(hold->middleware());
        reportTask.emplace(fetchReport(QString::fromStdString(reportPath).mid(4), u"tb"_s));
        break;
    case Work::Modifiers:
    case Work::ModifierAdmin:
        companies.a.withRestaurant([](SyncStandIn::RestaurantBook& b) {
            b.modifierGroups.append(QJsonObject{{u"id"_s, u"grp-a"_s}, {u"name"_s, u"Asha spice"_s},
                {u"selectionType"_s, u"single"_s}, {u"options"_s, QJsonArray{}}});
        });
        hold = std::make_unique<RouteHold>("GET", "/api/restaurant/modifiers");
        server.setMiddleware(hold->middleware());
        // The order screen's refresh, or the modifier set-up screen, which loads the
        // groups and keeps the order screen's copy.
        if (work == Work::Modifiers)
            modifierTask.emplace(RestaurantService::forCurrentDatabase().refreshModifierCatalogue());
        else
            modifierAdmin = std::make_unique<ModifierAdminController>();
        break;
    case Work::Rates:
        // The exchange-rate list makes the cached rates the server's whole truth.
        companies.a.seedRecord("/accounting/exchange-rates", "fx-a",
            QJsonObject{{u"currency"_s, u"USD"_s}, {u"rateToBdt"_s, 121.5}, {u"rateDate"_s, u"2026-03-01"_s}});
        hold = std::make_unique<RouteHold>("GET", "/api/accounting/exchange-rates");
        server.setMiddleware(hold->middleware());
        ratesTask.emplace(ExchangeRateApi(databaseProvider()).refresh());
        break;
    }
    if (hold)
        ASSERT_TRUE(hold->waitHeld()) << "the work never reached the server";

    change(changeKind);
    if (changeKind == Change::Switch) {
        // With a row on its way the switch is refused: it is still unsent.
        if (work == Work::Push)
            EXPECT_FALSE(switched.ok());
        else
            ASSERT_TRUE(switched.ok()) << messageOf(switched).toStdString();
    }
    settle();
    const bool signedOut = changeKind == Change::SignOut;
    const bool otherSession = changeKind == Change::Switch && switched.ok();
    const size_t requestsBefore = server.requests().size();
    const qint64 changesBefore = changesOfOpenFile();

    // The answer arrives.
    if (hold)
        hold->release();
    if (work == Work::Stream)
        streamNotice = true;
    std::optional<SyncResult> synced;
    if (syncTask)
        synced = run(std::move(*syncTask)).value;
    Outcome<ApiResponse> answered;
    if (requestTask)
        answered = run(std::move(*requestTask));
    std::optional<ReportResult> report;
    if (reportTask)
        report = run(std::move(*reportTask)).value;
    if (modifierTask)
        run(std::move(*modifierTask));
    Outcome<int> rates;
    if (ratesTask)
        rates = run(std::move(*ratesTask));
    // A screen still open after a reset of its own session asks again, and that answer
    // is the session's own.
    const bool asksAgain = work == Work::ModifierAdmin && changeKind == Change::ScopeChange;
    if (work == Work::ModifierAdmin)
        spinUntil([&] { return !modifierAdmin->loading(); });
    spin(work == Work::Stream || work == Work::List ? 400 : 50);
    settle();

    // Nothing reached the file open now, nor the old one through it.
    if (!asksAgain)
        EXPECT_EQ(changesOfOpenFile(), changesBefore);
    // The old session's tokens are neither kept nor sent.
    QStringList oldTokens{accessA};
    QString refreshedAccess, refreshedRefresh;
    if (work == Work::Refresh) {
        const QJsonObject fresh = QJsonDocument::fromJson(QByteArray::fromStdString(hold->lastHeldBody()))
                                      .object()
                                      .value(u"data"_s)
                                      .toObject();
        refreshedAccess = fresh.value(u"accessToken"_s).toString();
        refreshedRefresh = fresh.value(u"refreshToken"_s).toString();
        ASSERT_FALSE(refreshedAccess.isEmpty());
        oldTokens << refreshedAccess;
    }
    if (signedOut || otherSession) {
        EXPECT_EQ(requestsWith(requestsBefore, oldTokens), 0);
        for (const QString& t : oldTokens) {
            EXPECT_NE(TokenStore::accessToken().value_or(QString()), t);
            EXPECT_NE(secret(TokenStore::accessKey).value_or(QString()), t);
        }
        if (work == Work::Refresh) {
            EXPECT_NE(secret(TokenStore::refreshKey).value_or(QString()), refreshedRefresh);
            // The request the refresh was for fails; it is not sent again.
            EXPECT_FALSE(answered.ok());
        }
    }
    if (signedOut) {
        // Nobody is signed back in, now or at the next start.
        EXPECT_FALSE(TokenStore::isLoggedIn());
        EXPECT_FALSE(secret(TokenStore::accessKey).has_value());
        EXPECT_FALSE(secret(TokenStore::refreshKey).has_value());
    }
    if (otherSession) {
        EXPECT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
        EXPECT_EQ(secret(TokenStore::tenantSecretKey), u"shop-b"_s);
        // Company B's figures are its own.
        EXPECT_EQ(productNames(), (QStringList{u"Bina rice"_s, u"Bina salt"_s}));
    }
    if (changeKind == Change::ScopeChange && work == Work::Refresh) {
        // Emptying the database ends no sign-in: the renewed session stands.
        EXPECT_TRUE(answered.ok());
        EXPECT_EQ(TokenStore::accessToken(), refreshedAccess);
    }

    switch (work) {
    case Work::Push:
        if (changeKind == Change::ScopeChange) {
            EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues"_s).toInt(), 0);
        } else {
            // The answer was dropped: the row waits, unsent, for its own company's next run.
            EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 1);
            EXPECT_TRUE(scalar(u"SELECT remote_id FROM contacts WHERE name = 'Asha buyer'"_s).isNull());
        }
        EXPECT_TRUE(companies.b.records("/accounting/contacts").empty());
        break;
    case Work::Page:
        EXPECT_FALSE(productNames().contains(u"Asha late"_s));
        break;
    case Work::Stream:
        // (A stream that the change closed sends it no more.)
        spinUntil([&] { return !streamNotice; }, 1000);
        spin(200);
        // The old session's stream starts no pull; emptying the database ends no sign-in,
        // so there the stream's notice is the session's own.
        EXPECT_EQ(realtimeSyncServiceProvider().pullTimer().isActive(), changeKind == Change::ScopeChange);
        break;
    case Work::Refresh:
        break;
    case Work::List:
        // What was asked for company A is not shown: the value is gone, or asked again.
        if (list && list->state() == RemoteValue::State::Ready && changeKind != Change::ScopeChange)
            EXPECT_GE(server.count("GET", "/api/accounting/accounts"), 2);
        EXPECT_EQ(requestsWith(requestsBefore, signedOut || otherSession ? oldTokens : QStringList{}), 0);
        break;
    case Work::Report:
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->source, ReportSource::None);
        EXPECT_FALSE(companyStore().getString(reportKeyA).has_value());
        EXPECT_FALSE(companyStore().getString(ReportCache::storeKey(u"tb"_s)).has_value());
        break;
    case Work::Modifiers:
        EXPECT_EQ(scalar(u"SELECT count(*) FROM restaurant_modifier_groups"_s).toInt(), 0);
        break;
    case Work::ModifierAdmin:
        if (asksAgain) {
            // Asked once more under the session there is now: what it shows is that answer.
            EXPECT_EQ(server.count("GET", "/api/restaurant/modifiers"), 2);
            EXPECT_EQ(modifierAdmin->groups().size(), 1);
        } else {
            EXPECT_EQ(scalar(u"SELECT count(*) FROM restaurant_modifier_groups"_s).toInt(), 0);
            EXPECT_TRUE(modifierAdmin->groups().isEmpty() || otherSession);
        }
        break;
    case Work::Rates:
        // Company A's rate is neither cached in the file open now nor counted.
        EXPECT_FALSE(rates.ok());
        EXPECT_EQ(scalar(u"SELECT count(*) FROM exchange_rates"_s).toInt(), 0);
        break;
    }
    Q_UNUSED(synced);
}

// A renewal that is asked for and answered while a switch is under way (its tokens are
// already in the store, the old ones still in memory) renews the company being left: it
// is kept in memory for as long as that company is open, never in the store.
TEST_F(CompanySwitchTest, ARenewalDuringASwitchNeverStoresTheCompanyBeingLeft)
{
    signInToA();
    settle();
    const QString accessA = TokenStore::accessToken().value_or(QString());
    // The store answers slowly, as a keyring on a busy machine.
    platform.secrets->writeDelayMs = 150;
    auto refused = std::make_shared<std::atomic<bool>>(false);
    std::string renewed;
    server.setMiddleware([refused, &renewed](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        if (r.path == reportPath && !refused->exchange(true))
            return ScriptedResponse::json(401, QJsonObject{{u"message"_s, u"Token expired"_s}});
        ScriptedResponse answer = next();
        if (r.path == "/api/auth/refresh")
            renewed = answer.body;
        return answer;
    });
    QCoro::Task<> switching = CompanySwitch::switchTo(companyB(), TwoCompanies::password);
    // Company B's tokens are being stored: a screen of company A asks, is refused and renews.
    ASSERT_TRUE(spinUntil([&] { return server.count("POST", "/api/auth/switch-company") == 1; }));
    spin(30);
    QCoro::Task<ApiResponse> asking = ApiClient::instance().getData(QString::fromStdString(reportPath).mid(4));
    ASSERT_TRUE(run(std::move(switching)).ok());
    run(std::move(asking));
    settle();
    spin(700);

    ASSERT_FALSE(renewed.empty()) << "the renewal never reached the server";
    const QJsonObject fresh = QJsonDocument::fromJson(QByteArray::fromStdString(renewed)).object().value(u"data"_s).toObject();
    const QString renewedAccess = fresh.value(u"accessToken"_s).toString();
    const QString renewedRefresh = fresh.value(u"refreshToken"_s).toString();
    ASSERT_FALSE(renewedAccess.isEmpty());
    // Company B's tokens, in memory and in the store, with B's slug.
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
    EXPECT_EQ(platform.secrets->peek(TokenStore::tenantSecretKey), u"shop-b"_s);
    EXPECT_EQ(platform.secrets->peek(TokenStore::accessKey), TokenStore::accessToken());
    EXPECT_EQ(platform.secrets->peek(TokenStore::refreshKey), TokenStore::refreshToken());
    for (const QString& t : {accessA, renewedAccess}) {
        EXPECT_NE(TokenStore::accessToken().value_or(QString()), t);
        EXPECT_NE(platform.secrets->peek(TokenStore::accessKey).value_or(QString()), t);
    }
    EXPECT_NE(platform.secrets->peek(TokenStore::refreshKey).value_or(QString()), renewedRefresh);
}

INSTANTIATE_TEST_SUITE_P(EveryChangeDuringEveryWork, SessionOverlapTest,
    ::testing::Combine(::testing::Values(Change::SignOut, Change::Switch, Change::ScopeChange),
        ::testing::Values(Work::Push, Work::Page, Work::Stream, Work::Refresh, Work::List, Work::Report, Work::Modifiers,
            Work::ModifierAdmin, Work::Rates)),
    [](const ::testing::TestParamInfo<std::tuple<Change, Work>>& info) {
        return std::string(nameOf(std::get<0>(info.param))) + "During" + nameOf(std::get<1>(info.param));
    });

} // namespace company_switch_test
} // namespace brovan
