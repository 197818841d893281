#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The outcome of one push or pull run: rows pushed (or changes pulled), rows that ended
// postponed or failed, and a message only when the run as a whole did not take place.
// A pull also tells how many incoming changes wait parked and which ones it gave up.
struct SyncResult {
    int count = 0;
    int failed = 0;
    std::optional<QString> message;
    int parked = 0;
    QStringList dropped{};
    // What a server reset set aside of this device's own rows, for the user (empty: none).
    QString setAside{};
    // The server could not be reached (offline, or every attempt met a refused or lost
    // connection): nothing was sent, whatever the counts say.
    bool offline = false;

    bool operator==(const SyncResult&) const = default;
};

} // namespace brovan
