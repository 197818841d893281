#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

namespace brovan {

// What signing in and out needs of the local database and of the sync engine, which
// live in their own subsystems. They install their functions here at start-up; an
// action nobody installed is skipped (there is nothing to reset or sync yet).
struct SessionHooks {
    // The scope key of the current server and tenant (the database file's name).
    std::function<QString()> currentScopeKey;
    // The scope key the local database is bound to now, none when unbound.
    std::function<QCoro::Task<std::optional<QString>>()> boundScopeKey;
    // Empties the database of business rows and binds it to the key (none: unbinds).
    std::function<QCoro::Task<>(std::optional<QString>)> resetForLogin;
    // Binds the database to the key, keeping its rows.
    std::function<QCoro::Task<>(QString)> claimScope;
    // Opens the local database of the session while its tenant is still known (before
    // a sign-out forgets it).
    std::function<QCoro::Task<>()> openSessionDatabase;
    // Outbox rows not sent yet.
    std::function<QCoro::Task<int>()> pendingUnsyncedCount;
    // One full sync (force: whatever the time of the last pull); never throws.
    std::function<QCoro::Task<>(bool)> syncNow;
    // Sends what this device has not sent yet, before a sign-out empties the database;
    // never throws.
    std::function<QCoro::Task<>()> pushBeforeReset;
    // Stops the real-time change stream.
    std::function<void()> stopRealtime;

    static SessionHooks& instance();
};

} // namespace brovan
