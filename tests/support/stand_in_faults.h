#pragma once

#include "support/test_server.h"

#include <memory>
#include <string>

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

// Holds the answers of one route until the test lets them go: the request is handled
// (the server commits what it asks), then its answer waits, so that a sign-out or a
// switch can happen while it is on its way. The first `holds` answers of the route are
// held, later ones pass (the new session's own requests); `release` lets the held ones
// go, `arm` holds the next ones again. The middleware may wrap another one (`inner`).
// The hold releases what it holds when it goes.
class RouteHold {
public:
    // path: the decoded path without its query ("/api/sync/pull"), or a prefix ending in '*'.
    RouteHold(std::string method, std::string path, int holds = 1);
    ~RouteHold();
    RouteHold(const RouteHold&) = delete;
    RouteHold& operator=(const RouteHold&) = delete;

    Middleware middleware(Middleware inner = {}) const;
    // Runs the event loop until `count` answers are held (false after timeoutMs).
    bool waitHeld(int count = 1, int timeoutMs = 5000) const;
    int held() const;
    // Answers of the route that have gone out so far, held or not.
    int passed() const;
    // The body of the last answer that was held.
    std::string lastHeldBody() const;
    void release();
    void arm(int holds = 1);

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace brovan::test
