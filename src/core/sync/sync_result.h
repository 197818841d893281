#pragma once

#include <QString>
#include <optional>

namespace brovan {

// The outcome of one push or pull run: rows pushed (or changes pulled), rows that ended
// postponed or failed, and a message only when the run as a whole did not take place.
struct SyncResult {
    int count = 0;
    int failed = 0;
    std::optional<QString> message;

    bool operator==(const SyncResult&) const = default;
};

} // namespace brovan
