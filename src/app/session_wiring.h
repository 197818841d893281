#pragma once

namespace brovan {

// Connects signing in and out to the local database: the scope to claim or reset, the
// count of unsent outbox rows, the wipe at logout; and to the sync engine: the sync
// after sign-in that starts the scheduler and the real-time stream, and stopping the
// stream at logout.
class SessionWiring {
public:
    static void install();
    // The database file is chosen by the first statement, once per process: only while
    // a session names its tenant, or when the choice was made already.
    static bool mayChooseFile();
    // The outbox rows that have not reached the server: those a wipe would lose.
    static constexpr auto unsentRowsSql = "SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0";
};

} // namespace brovan
