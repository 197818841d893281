/*
 * Holds the sync objects in one static struct and builds each on demand. The scheduler and the
 * real-time service are built on the controller, so asking for either makes the controller too.
 * The controller and scheduler get a function that looks the service up, not the service itself,
 * so they outlive its replacement.
 */
#include "core/sync/sync_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/network/api_client.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_scheduler.h"
#include "core/sync/sync_service.h"

#include <QPointer>
#include <memory>

namespace brovan {

namespace {
struct Held {
    QPointer<SyncService> service;
    // Only compared with the current database's address, never dereferenced here.
    AppDatabase* serviceDb = nullptr;
    std::unique_ptr<SyncController> controller;
    std::unique_ptr<SyncScheduler> scheduler;
    std::unique_ptr<RealtimeSyncService> realtime;
};
Held& held()
{
    static Held s;
    return s;
}
} // namespace

SyncService& syncServiceProvider()
{
    auto& s = held();
    AppDatabase& db = databaseProvider();
    if (!s.service || s.serviceDb != &db) {
        // A run of the old service may still be awaiting: it ends by its guard.
        if (s.service)
            s.service->deleteLater();
        s.service = new SyncService(db, ApiClient::instance());
        s.serviceDb = &db;
    }
    return *s.service;
}

SyncController& syncControllerProvider()
{
    auto& s = held();
    if (!s.controller)
        s.controller = std::make_unique<SyncController>([]() -> SyncService& { return syncServiceProvider(); });
    return *s.controller;
}

SyncScheduler& syncSchedulerProvider()
{
    auto& s = held();
    if (!s.scheduler)
        s.scheduler = std::make_unique<SyncScheduler>(
            syncControllerProvider(), []() -> SyncService& { return syncServiceProvider(); });
    return *s.scheduler;
}

RealtimeSyncService& realtimeSyncServiceProvider()
{
    auto& s = held();
    if (!s.realtime)
        s.realtime = std::make_unique<RealtimeSyncService>(syncControllerProvider(), ApiClient::instance());
    return *s.realtime;
}

void renewSyncService()
{
    auto& s = held();
    if (s.service)
        s.service->deleteLater();
    // Cleared at once, as deleteLater leaves the old object alive until the event loop runs and
    // the database address may be unchanged.
    s.service = nullptr;
    s.serviceDb = nullptr;
}

void resetSyncForTests()
{
    auto& s = held();
    // The scheduler refers to the controller and disconnects from it in its destructor, so it must
    // go first.
    s.realtime.reset();
    s.scheduler.reset();
    s.controller.reset();
    delete s.service.data();
    s.service = nullptr;
    s.serviceDb = nullptr;
}

} // namespace brovan
