#pragma once

#include "support/test_server.h"

namespace brovan::test {

// Faults at a steady rhythm, for trying the program against a server that misbehaves
// (the server program's command-line switches). Writes are POST, PUT, PATCH and DELETE
// requests outside "/api/auth/" and "/api/sync/devices", so that signing in and pairing
// the device always work; they are counted from 1 across all paths.
struct PeriodicFaults {
    int failEveryNthWrite = 0; // answer 503 without handling the write (0: never)
    int dropEveryNthWrite = 0; // handle the write, then cut the connection mid-answer
    int delayMs = 0; // every answer waits this long

    bool any() const { return failEveryNthWrite > 0 || dropEveryNthWrite > 0 || delayMs > 0; }
};

// Wraps `inner` (or the plain handling when empty) with the faults. `onFault` hears
// of each fault it makes ("503", "drop") with the request and the status it answered
// (for a drop, the status of the handled answer that was cut).
Middleware withPeriodicFaults(PeriodicFaults faults, Middleware inner = {},
    std::function<void(const char* fault, const RecordedRequest&, int status)> onFault = {});

} // namespace brovan::test
