#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace brovan {

// What the sync status views show: whether a run is going on, when the last one ended
// and its summary or error.
struct SyncState {
    bool isSyncing = false;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> message;
    // The message is a clean run's summary ("↑ 0 uploaded"), not a failure or a warning.
    bool messageIsSummary = false;
    // The last run could not reach the server; set after copyWith, which clears it.
    bool offline = false;

    // A message that is not given is cleared; lastSyncedAt is kept unless given.
    SyncState copyWith(bool syncing, std::optional<QString> newMessage = std::nullopt,
        std::optional<QDateTime> syncedAt = std::nullopt, bool summary = false) const
    {
        return SyncState{syncing, syncedAt ? syncedAt : lastSyncedAt, std::move(newMessage), summary};
    }
    bool operator==(const SyncState&) const = default;
};

} // namespace brovan
