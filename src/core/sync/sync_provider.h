#pragma once

namespace brovan {

class RealtimeSyncService;
class SyncController;
class SyncScheduler;
class SyncService;

// The process-wide sync objects, made on first use. The service follows the database:
// when databaseProvider() gives a new database (logout, company switch), the next call
// makes a new service with an empty back-off table.
SyncService& syncServiceProvider();
SyncController& syncControllerProvider();
SyncScheduler& syncSchedulerProvider();
RealtimeSyncService& realtimeSyncServiceProvider();

// After a company switch moved the database to another file: the next call makes a new
// service, whose back-off table knows nothing of the old file's outbox rows.
void renewSyncService();

// Drops every sync object (tests; the next call makes fresh ones).
void resetSyncForTests();

} // namespace brovan
