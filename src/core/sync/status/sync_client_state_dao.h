#pragma once

#include <QString>
#include <optional>

namespace brovan {

class DbConnection;

// The pull's small state in sync_client_state: the change-log cursor, the version of
// the seed that filled this database and when it finished. Runs on the database
// worker, so the cursor can commit in the same transaction as the page it follows.
class SyncClientStateDao {
public:
    static constexpr int currentSeedVersion = 7;
    static inline const QString cursorKey = QStringLiteral("pullCursor");
    static inline const QString seedVersionKey = QStringLiteral("seedVersion");
    static inline const QString seededAtKey = QStringLiteral("seededAt");
    // Where the log goes on from once a seed under way is in: kept from before its first
    // row is written until it is marked seeded, so a seed cut off and begun again still
    // knows the earliest change its rows may have missed.
    static inline const QString seedFromKey = QStringLiteral("seedFrom");

    static std::optional<QString> get(DbConnection& c, const QString& key);
    static void put(DbConnection& c, const QString& key, const QString& value);

    // Absent or not a decimal integer: 0.
    static qint64 cursor(DbConnection& c);
    // A stored value as a decimal integer of 0 or more; none when absent or unreadable.
    static std::optional<qint64> storedCursor(DbConnection& c, const QString& key);
    static void setCursor(DbConnection& c, qint64 cursor);
    static int seededVersion(DbConnection& c);
    static bool needsSeed(DbConnection& c);
    // "seededAt" (local time, no zone), then "seedVersion".
    static void markSeeded(DbConnection& c);
};

} // namespace brovan
