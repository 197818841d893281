#include "app/session_wiring.h"

#include "core/auth/session_hooks.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/sync/realtime_sync_service.h"
#include "core/sync/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void SessionWiring::install()
{
    auto& hooks = SessionHooks::instance();
    hooks.currentScopeKey = [] { return currentDbScope().fileName(); };
    hooks.boundScopeKey = []() -> QCoro::Task<std::optional<QString>> {
        const std::optional<QString> key = co_await databaseProvider().readScopeKey();
        co_return key;
    };
    hooks.resetForLogin = [](std::optional<QString> key) -> QCoro::Task<> {
        co_await databaseProvider().resetForLogin(key);
    };
    hooks.claimScope = [](QString key) -> QCoro::Task<> { co_await databaseProvider().claimScope(key); };
    hooks.pendingUnsyncedCount = []() -> QCoro::Task<int> {
        const QVariant n = co_await databaseProvider().scalar(QString::fromLatin1(unsentRowsSql));
        co_return n.toInt();
    };
    // After sign-in (the scope is claimed by then): one sync, then the scheduler and
    // the real-time stream take over. syncNow records its own failures.
    hooks.syncNow = [](bool force) -> QCoro::Task<> {
        co_await syncControllerProvider().syncNow(force);
        syncSchedulerProvider().start();
        realtimeSyncServiceProvider().start();
    };
    hooks.stopRealtime = [] { realtimeSyncServiceProvider().stop(); };
}

} // namespace brovan
