#include "core/database/company_store.h"
#include "core/network/session_test_env.h"

#include "app/session_wiring.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/database/device_rows_aside.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_service.h"
#include "support/sync_stand_in.h"
#include "core/navigation/desktop_shell_controller.h"
#include "core/utils/fmt.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/sign_in_flow.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Signing in and out over a real encrypted database file and the loopback server: what
// happens to sales that were recorded but never reached the server.
class SessionDatabaseTest : public SessionTest {
protected:
    SessionDatabaseTest()
    {
        QDir().mkpath(platform.directories().documents());
        setDatabaseForTests(std::make_unique<AppDatabase>());
        SessionWiring::install();
        server.on("POST", "/api/auth/logout", ScriptedResponse::json(QJsonObject{}));
        server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"onboardingCompletedAt"_s, u"2026-01-01"_s}}));
    }
    ~SessionDatabaseTest() override
    {
        SessionHooks::instance() = SessionHooks();
        resetSyncForTests();
        OnboardingGate::setOwed(std::nullopt);
        resetDatabaseForTests();
    }

    void recordSales(int unsent, int synced = 0)
    {
        auto& db = databaseProvider();
        for (int i = 0; i < unsent + synced; ++i) {
            const QVariantList args{i < unsent ? 0 : 1, i < unsent ? u"pending"_s : u"synced"_s};
            run(db.execute(u"INSERT INTO sync_queues (operation, entity_type, payload, is_synced, status) "
                           u"VALUES ('create', 'sale', '{}', ?, ?)"_s,
                args));
        }
    }
    int queuedRows()
    {
        return run(databaseProvider().scalar(u"SELECT COUNT(*) FROM sync_queues"_s)).value->toInt();
    }
    int unsentRows() { return run(AuthService::pendingUnsyncedCount()).value.value_or(-1); }

    // A sign-in to the tenant followed by the steps that bind the database to it.
    void signInTo(const QString& tenant)
    {
        signIn(u"acc"_s, u"ref"_s, tenant);
        ASSERT_TRUE(run(SignInFlow::enterApp(std::nullopt)).ok());
    }
};

TEST_F(SessionDatabaseTest, ShellLogoutWarnsWithCountAndStayingKeepsEverything)
{
    signInTo(u"shop-a"_s);
    recordSales(3, 2);
    EXPECT_EQ(unsentRows(), 3); // sent rows never count

    DesktopShellController shell;
    QSignalSpy asked(&shell, &DesktopShellController::logoutConfirmationRequested);
    shell.logout();
    ASSERT_TRUE(asked.wait(30000));
    EXPECT_EQ(asked.at(0).at(0).toString(), Fmt::count(3));
    shell.confirmLogout(false);
    spin(50);
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(server.count("POST", "/api/auth/logout"), 0);
    EXPECT_EQ(queuedRows(), 5);

    shell.logout();
    ASSERT_TRUE(asked.wait(30000));
    shell.confirmLogout(true);
    spinUntil([&] { return !TokenStore::isLoggedIn(); });
    spin(50);
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_EQ(server.count("POST", "/api/auth/logout"), 1);
    EXPECT_EQ(queuedRows(), 0);
}

TEST_F(SessionDatabaseTest, ShellLogoutWithNothingUnsentAsksNothing)
{
    signInTo(u"shop-a"_s);
    recordSales(0, 2);
    DesktopShellController shell;
    QSignalSpy asked(&shell, &DesktopShellController::logoutConfirmationRequested);
    shell.logout();
    spinUntil([&] { return !TokenStore::isLoggedIn(); });
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(TokenStore::isLoggedIn());
}

// A restart of the program: a new database object (nothing chosen yet) and the
// session as the token store loads it from the preferences and the secure storage.
// The sync objects go with the old process, as its end takes them: their watches were
// made on the database object that the restart drops.
void restartProgram()
{
    resetSyncForTests();
    resetDatabaseForTests();
    setDatabaseForTests(std::make_unique<AppDatabase>());
    TokenStore::resetForTests();
    run(TokenStore::load());
}

// A start signed out, the count of unsent rows before the sign-in, the sign-in, an
// offline sale, a restart: the sale is still there and still queued, because the
// count did not fix the session's file while no tenant was known.
TEST_F(SessionDatabaseTest, SignedOutStartKeepsTheSessionInTheCompanysFile)
{
    platform.preferences->setString(u"session_server"_s, ApiConfig::baseUrl());
    EXPECT_EQ(run(SignInFlow::unsentBeforeSignIn()).value, 0);
    EXPECT_EQ(databaseProvider().state(), AppDatabase::State::Unopened);

    signInTo(u"shop-a"_s);
    const QString companyFile = DbScope(ApiConfig::baseUrl(), u"shop-a"_s).fileName();
    EXPECT_TRUE(databaseProvider().filePath().endsWith(companyFile)) << databaseProvider().filePath().toStdString();
    recordSales(1);

    restartProgram();
    ASSERT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(unsentRows(), 1);
    EXPECT_TRUE(databaseProvider().filePath().endsWith(companyFile));
    // No file of an anonymous scope was ever made.
    const QString anonymous = DbScope(ApiConfig::baseUrl(), std::nullopt).fileName();
    EXPECT_FALSE(QFile::exists(QDir(platform.directories().documents()).filePath(anonymous)));
}

// A logout right after a restart, before anything read the database: the wipe reaches
// the company's file, not a file of no tenant opened after the session was forgotten.
TEST_F(SessionDatabaseTest, LogoutBeforeTheFirstStatementWipesTheCompanysFile)
{
    platform.preferences->setString(u"session_server"_s, ApiConfig::baseUrl());
    signInTo(u"shop-a"_s);
    recordSales(0, 2);
    restartProgram();
    ASSERT_EQ(databaseProvider().state(), AppDatabase::State::Unopened);

    ASSERT_TRUE(run(AuthService::logout(true)).ok());
    const QString companyFile = DbScope(ApiConfig::baseUrl(), u"shop-a"_s).fileName();
    EXPECT_TRUE(databaseProvider().filePath().endsWith(companyFile)) << databaseProvider().filePath().toStdString();
    EXPECT_EQ(queuedRows(), 0);
}

// A session that ended without a logout (the refresh failed) leaves its unsent rows:
// signing in again to the same company keeps them; another company's sign-in wipes.
TEST_F(SessionDatabaseTest, SignInAgainKeepsUnsentRowsOfTheSameCompanyOnly)
{
    signInTo(u"shop-a"_s);
    recordSales(2);
    run(TokenStore::clear());

    EXPECT_EQ(run(SignInFlow::unsentBeforeSignIn()).value, 2); // what the screen warns with
    signInTo(u"shop-a"_s);
    EXPECT_EQ(unsentRows(), 2);

    run(TokenStore::clear());
    signInTo(u"shop-b"_s);
    EXPECT_EQ(unsentRows(), 0);
    EXPECT_EQ(run(databaseProvider().readScopeKey()).value.value_or(std::nullopt), currentDbScope().fileName());
}


// A sign-out that empties the company's database takes the company's request ids in
// doubt with it. By the time the database is emptied the tenant is forgotten: the
// database's file names the company.
TEST_F(SessionDatabaseTest, LogoutWithWipeDropsTheCompanysRequestIdsInDoubt)
{
    signInTo(u"shop-a"_s);
    // An id kept by an earlier version goes too.
    companyStore().setString(u"pending_request_ids_"_s + currentDbScope().digest(), u"{\"order-delivery|so-1\":\"id-1\"}"_s);
    const MoneyAttempt sale = MoneyWrites::begin(u"counter-sale|cart"_s, QJsonObject{{u"items"_s, 1}});
    MoneyWrites::failed(sale, std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"dropped"_s)));
    const QString stored = u"pending_request_ids_"_s + currentDbScope().digest();
    const QString storedWrites = u"money_writes_"_s + currentDbScope().digest();
    ASSERT_TRUE(companyStore().contains(stored));
    ASSERT_TRUE(companyStore().contains(storedWrites));
    ASSERT_TRUE(run(AuthService::logout(true)).ok());
    EXPECT_FALSE(companyStore().contains(stored));
    EXPECT_FALSE(companyStore().contains(storedWrites));
    signInTo(u"shop-a"_s);
    EXPECT_FALSE(MoneyWrites::inDoubt(u"counter-sale|cart"_s));
}

// A sign-out sends what it can first, as a server reset does; what the server refuses,
// and attachments that never reached it, are set aside in a file, not emptied away.
TEST_F(SessionDatabaseTest, LogoutPushesFirstAndSetsAsideWhatCannotGo)
{
    SyncStandIn standIn{server};
    signInTo(u"shop-a"_s);
    auto& db = databaseProvider();
    run(db.transaction([](DbConnection& c) {
        for (const QString& name : {u"Sent at the sign-out"_s, u"Refused"_s}) {
            c.execute(u"INSERT INTO products (name) VALUES (?)"_s, {name});
            SyncHelpers::enqueueCreate(c, u"Product"_s, c.lastInsertRowId(), {{u"name"_s, name}});
        }
        c.execute(u"INSERT INTO attachments (entity_type, entity_id, file_name, file_url) "
                  u"VALUES ('Invoice', '7', 'receipt.jpg', 'file:///tmp/receipt.jpg')"_s);
        c.execute(u"INSERT INTO attachments (remote_id, entity_type, entity_id, file_name) "
                  u"VALUES ('att-1', 'Invoice', '7', 'uploaded.jpg')"_s);
    }));
    standIn.inject({"POST", "/inventory/products", 0, {}, 0, false, 1});
    standIn.inject({"POST", "/inventory/products", 422, QJsonObject{{u"message"_s, u"no unit"_s}}});

    ASSERT_TRUE(run(AuthService::logout(true)).ok());
    const auto onServer = standIn.records("/inventory/products");
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(onServer[0].body.value(u"name"_s).toString(), u"Sent at the sign-out"_s);
    EXPECT_EQ(queuedRows(), 0);
    QStringList files;
    QDirIterator it(QFileInfo(db.filePath()).absolutePath(), {u"*"_s + DeviceRowsAside::fileInfix + u"*"_s});
    while (it.hasNext())
        files << it.next();
    ASSERT_EQ(files.size(), 1);
    const auto kept = run(db.run([f = files[0]](DbConnection& c) { return DeviceRowsAside::read(c, f); })).value;
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->count(u"sync_queues"_s), 1u);
    EXPECT_TRUE(kept->at(u"sync_queues"_s)[0].value(u"payload"_s).toString().contains(u"Refused"_s));
    ASSERT_EQ(kept->count(u"attachments"_s), 1u);
    ASSERT_EQ(kept->at(u"attachments"_s).size(), 1u);
    EXPECT_EQ(kept->at(u"attachments"_s)[0].value(u"file_name"_s).toString(), u"receipt.jpg"_s);
}

} // namespace

namespace {

// A sign-out, then a sign-in to another company (or the same one) in the same run of the
// program, an offline sale, a restart: the restart opens the file of the company signed
// in, so the sale must be in that file, still queued.
TEST_F(SessionDatabaseTest, SaleOfTheNextSessionIsInItsCompanysFileAfterARestart)
{
    platform.preferences->setString(u"session_server"_s, ApiConfig::baseUrl());
    for (const QString& second : {u"shop-b"_s, u"shop-a"_s}) {
        SCOPED_TRACE(second.toStdString());
        signInTo(u"shop-a"_s);
        recordSales(0, 1);
        ASSERT_TRUE(run(AuthService::logout(true)).ok());

        signInTo(second);
        const QString companyFile = DbScope(ApiConfig::baseUrl(), second).fileName();
        EXPECT_TRUE(databaseProvider().filePath().endsWith(companyFile)) << databaseProvider().filePath().toStdString();
        recordSales(1);

        restartProgram();
        ASSERT_TRUE(TokenStore::isLoggedIn());
        EXPECT_EQ(unsentRows(), 1);
        EXPECT_TRUE(databaseProvider().filePath().endsWith(companyFile)) << databaseProvider().filePath().toStdString();
        // The next round starts signed out, with the sale of this one sent.
        run(databaseProvider().execute(u"UPDATE sync_queues SET is_synced = 1, status = 'synced'"_s));
        ASSERT_TRUE(run(AuthService::logout(true)).ok());
    }
}


// The dashboard's claim of the company whose file is already open moves nothing, so it
// asks nothing of the credential store: a store that cannot be read just then does not
// fail the claim (and with it the start of the sync).
TEST_F(SessionDatabaseTest, ClaimingTheFileAlreadyOpenNeedsNoCredentialStore)
{
    signInTo(u"shop-a"_s);
    const QString open = databaseProvider().filePath();
    platform.secrets->failReads = true;
    EXPECT_TRUE(run(SessionHooks::instance().claimScope(SessionHooks::instance().currentScopeKey())).ok());
    platform.secrets->failReads = false;
    EXPECT_EQ(databaseProvider().filePath(), open);
}

// A session that ended without a sign-out left a refused product and its edit waiting
// behind it in its company's file; the next company's file numbers its outbox from 1
// again. Its sync status lists nothing of the file left, whatever numbers its rows have.
TEST_F(SessionDatabaseTest, NextCompanysSyncStatusListsNothingOfTheFileLeft)
{
    SyncStandIn standIn{server};
    const auto queueProduct = [](const QString& name) {
        return run(databaseProvider().transaction([name](DbConnection& c) {
            c.execute(u"INSERT INTO products (name) VALUES (?)"_s, {name});
            const qint64 product = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Product"_s, product, {{u"name"_s, name}});
            return product;
        })).value.value_or(-1);
    };
    const auto stuck = [] { return run(syncServiceProvider().stuckRows()).value.value_or(std::vector<SyncService::StuckRow>{}); };
    signInTo(u"shop-a"_s);
    const qint64 refused = queueProduct(u"Of shop A"_s);
    // An edit queued after the refusal was decided (a CREATE still in doubt takes it in).
    run(databaseProvider().execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) "
                                   u"VALUES ('UPDATE', 'Product', ?, '{\"name\":\"Renamed\"}')"_s,
        {refused}));
    standIn.inject({"POST", "/inventory/products", 422, QJsonObject{{u"message"_s, u"no unit"_s}}});
    run(syncServiceProvider().processPendingQueue(false));
    ASSERT_EQ(stuck().size(), 2u); // the refused CREATE and the edit held behind it
    run(TokenStore::clear());

    // Offline at the sign-in: its sync sends nothing.
    platform.connectivity->setOnline(false);
    signInTo(u"shop-b"_s);
    queueProduct(u"Of shop B"_s);
    queueProduct(u"Also of shop B"_s);
    EXPECT_TRUE(stuck().empty());
    platform.connectivity->setOnline(true);
}


// A session that ended without a sign-out leaves its unsent rows in its company's file
// and the scheduler running. Between the next company's sign-in and the step that binds
// the database to it, the connection comes back and the scheduler syncs: nothing of the
// file left goes to the other company under its session, and the row waits for its own.
TEST_F(SessionDatabaseTest, ASyncBeforeTheSignInBindsTheDatabaseSendsNothingOfTheFileLeft)
{
    SyncStandIn standIn{server};
    signInTo(u"shop-a"_s);
    platform.connectivity->setOnline(false);
    run(databaseProvider().transaction([](DbConnection& c) {
        c.execute(u"INSERT INTO products (name) VALUES ('Of shop A')"_s);
        SyncHelpers::enqueueCreate(c, u"Product"_s, c.lastInsertRowId(), {{u"name"_s, u"Of shop A"_s}});
    }));
    run(TokenStore::clear());

    signIn(u"acc-b"_s, u"ref-b"_s, u"shop-b"_s);
    platform.connectivity->setOnline(true);
    spin(500);
    EXPECT_EQ(server.count("POST", "/api/inventory/products"), 0);
    // The sign-in goes on into its company's file; the row waits in its own.
    ASSERT_TRUE(run(SignInFlow::enterApp(std::nullopt)).ok());
    EXPECT_EQ(server.count("POST", "/api/inventory/products"), 0);

    run(TokenStore::clear());
    signInTo(u"shop-a"_s);
    const auto sent = server.requestsTo("POST", "/api/inventory/products");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("authorization"), u"Bearer acc"_s);
    EXPECT_EQ(unsentRows(), 0);
}

} // namespace
