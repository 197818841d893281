#pragma once

#include "core/database/live_query.h"
#include "core/sync/sync_timer.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace brovan {

class SyncController;
class SyncService;

// Starts pushes and syncs on its own: a rise of the pending count pushes 300 ms after the
// last rise; a write that reached the company's data on the server (an online document,
// a pushed row) is pulled back 150 ms after the last one, with a push first, so what the
// user just did shows in every list, stock, due and figure without a manual sync;
// connectivity coming back runs a forced sync at most every 120 s; a return
// to the foreground runs an ordinary sync at most every 30 s; when a run ends with rows
// in back-off, a push follows as the shortest back-off ends. Nothing runs while nobody
// is signed in, nor in a session it was not started for: a sign-in binds the database
// to its company first, and starts it then.
class SyncScheduler final : public QObject {
    Q_OBJECT
public:
    static constexpr int pushDelayMs = 300;
    static constexpr int pullAfterWriteMs = 150;
    static constexpr qint64 connectivityGapMs = 120000;
    static constexpr qint64 resumeGapMs = 30000;

    SyncScheduler(SyncController& controller, std::function<SyncService&()> service, QObject* parent = nullptr);
    ~SyncScheduler() override;

    void start();
    void dispose();
    bool isStarted() const { return m_started; }

    static bool shouldSyncOnResume(std::optional<qint64> lastResumeSyncMs, qint64 nowMs);
    static bool isSignedIn();
    // Signed in, in the session it was last started for.
    bool mayRun() const;

    SyncTimer& pushTimer() { return m_pushTimer; }
    SyncTimer& wakeTimer() { return m_wakeTimer; }
    SyncTimer& pullTimer() { return m_pullTimer; }

private:
    void onPendingCount(int count);
    void onConnectivity(bool online);
    void onResume();
    void scheduleWake();

    SyncController& m_controller;
    std::function<SyncService&()> m_service;
    SyncTimer m_pushTimer;
    SyncTimer m_wakeTimer;
    SyncTimer m_pullTimer;
    QMetaObject::Connection m_written;
    QPointer<LiveQuery<int>> m_count;
    QMetaObject::Connection m_connectivity;
    QMetaObject::Connection m_lifecycle;
    QMetaObject::Connection m_runs;
    int m_lastCount = 0;
    std::optional<qint64> m_lastConnectivitySyncMs;
    std::optional<qint64> m_lastResumeSyncMs;
    bool m_started = false;
    quint64 m_session = 0;
};

} // namespace brovan
