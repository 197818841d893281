#include "app/session_wiring.h"

#include "core/access/module_access_feed.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/network/money_write.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"
#include "features/accounting/data/report_fetch.h"
#include "features/inventory/data/product_repository.h"
#include "features/samity/data/samity_catalog.h"
#include "features/sales/data/returns_known_here.h"
#include "features/sales/providers/cart_notifier.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A sign-in finds the file of the session before it still open (a sign-out empties it
// but keeps it open): the signed-in company's own file takes its place before anything
// is claimed, read or written, so that the next start, which opens the file its scope
// names, finds the rows of this session. The sync service goes with the old file: its
// back-offs and held rows name outbox rows of that file.
QCoro::Task<> openTheSignedInFile()
{
    if (!TokenStore::isLoggedIn())
        co_return;
    if (co_await databaseProvider().followPlannedFile())
        renewSyncService();
}

} // namespace

bool SessionWiring::mayChooseFile()
{
    return databaseProvider().state() != AppDatabase::State::Unopened || TokenStore::isLoggedIn();
}

void SessionWiring::install()
{
    // The company's switches follow its settings row once the database is open.
    ModuleAccessFeed::follow(databaseProvider());
    // The sales cart prices from the default slabs, the promotions in force and the
    // price mode without waiting: they load as soon as the company's database opens.
    keepCartPricingLoaded(databaseProvider());
    // The catalogue's search index is made in the background once the database opens.
    ProductRepository::prepareSearchOnOpen(databaseProvider());
    // The request ids of online writes in doubt, and what returns made here took back,
    // belong to the company whose database is emptied (by then a sign-out has forgotten
    // the tenant: the file names the company).
    QObject::connect(&databaseProvider(), &AppDatabase::wasReset, &databaseProvider(), [] {
        MoneyWrites::wipeScopeOfDatabase(databaseProvider().filePath());
        ReturnsKnownHere::wipeScopeOfDatabase(databaseProvider().filePath());
        ReportCache::wipeScopeOfDatabase(databaseProvider().filePath());
        SamityCatalogApi::wipeScopeOfDatabase(databaseProvider().filePath());
    });
    auto& hooks = SessionHooks::instance();
    hooks.currentScopeKey = [] { return currentDbScope().fileName(); };
    hooks.boundScopeKey = []() -> QCoro::Task<std::optional<QString>> {
        co_await openTheSignedInFile();
        const std::optional<QString> key = co_await databaseProvider().readScopeKey();
        co_return key;
    };
    hooks.resetForLogin = [](std::optional<QString> key) -> QCoro::Task<> {
        // Signed out with a database this process never opened: opening it now would
        // choose the file of no tenant, and wipe that instead of the session's file.
        if (!mayChooseFile())
            co_return;
        if (key)
            co_await openTheSignedInFile();
        co_await databaseProvider().resetForLogin(key);
    };
    hooks.claimScope = [](QString key) -> QCoro::Task<> {
        co_await openTheSignedInFile();
        co_await databaseProvider().claimScope(key);
    };
    hooks.pendingUnsyncedCount = []() -> QCoro::Task<int> {
        // Before a sign-in no tenant is known: a count that opened the database would
        // fix the file of no tenant for the whole session that follows, and its sales
        // would be missing at the next start. The rows of an earlier company wait in
        // that company's own file, which this sign-in does not touch: nothing to count.
        if (!mayChooseFile())
            co_return 0;
        const QVariant n = co_await databaseProvider().scalar(QString::fromLatin1(unsentRowsSql));
        co_return n.toInt();
    };
    hooks.openSessionDatabase = []() -> QCoro::Task<> {
        if (mayChooseFile())
            co_await databaseProvider().ensureOpen();
    };
    // After sign-in (the scope is claimed by then): one sync, then the scheduler and
    // the real-time stream take over. syncNow records its own failures.
    hooks.syncNow = [](bool force) -> QCoro::Task<> {
        // A session's first sync pulls, whenever the last pull was: what the server
        // took while the program was closed shows on opening it.
        co_await syncControllerProvider().syncNow(force, true);
        syncSchedulerProvider().start();
        realtimeSyncServiceProvider().start();
    };
    hooks.pushBeforeReset = []() -> QCoro::Task<> {
        if (!mayChooseFile())
            co_return;
        co_await syncControllerProvider().pushBeforeReset();
    };
    hooks.stopRealtime = [] { realtimeSyncServiceProvider().stop(); };
}

} // namespace brovan
