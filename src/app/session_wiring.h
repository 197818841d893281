#pragma once

namespace brovan {

// Connects signing in and out to the local database: the scope to claim or reset, the
// count of unsent outbox rows, the wipe at logout. The sync engine adds its own
// actions (the forced sync after sign-in, stopping the real-time stream) when it is
// part of the program; until then a sign-in brings no data from the server.
class SessionWiring {
public:
    static void install();
    // The outbox rows that have not reached the server: those a wipe would lose.
    static constexpr auto unsentRowsSql = "SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0";
};

} // namespace brovan
