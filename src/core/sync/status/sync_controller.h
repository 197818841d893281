#pragma once

#include "core/sync/status/sync_result.h"
#include "core/sync/sync_service.h"
#include "core/sync/status/sync_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>

namespace brovan {

class SyncService;

// Runs pushes and syncs for the whole program and reports their state to the status
// views. Only one run at a time: a run asked for while another goes on does not start
// a second one at once, but every trigger is remembered (a sync with its force, a
// real-time notice, a push) and, when the run ends, carried out once (a push only if the
// outbox still holds unsent rows), so nothing asked for meanwhile is lost. After each run
// the rows that will not reach the server without the user (refused for good, or
// waiting for a refused record) are listed by name and error.
class SyncController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY stateChanged)
    Q_PROPERTY(bool messageIsProblem READ messageIsProblem NOTIFY stateChanged)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAtValue NOTIFY stateChanged)
    Q_PROPERTY(int parkedCount READ parkedCount NOTIFY pullStatusChanged)
    Q_PROPERTY(QStringList droppedChanges READ droppedChanges NOTIFY pullStatusChanged)
    Q_PROPERTY(QStringList stuckRows READ stuckRows NOTIFY stuckRowsChanged)
    Q_PROPERTY(int failedRowCount READ failedRowCount NOTIFY stuckRowsChanged)
    Q_PROPERTY(int blockedRowCount READ blockedRowCount NOTIFY stuckRowsChanged)
    Q_PROPERTY(QString setAsideNotice READ setAsideNotice NOTIFY pullStatusChanged)
public:
    static constexpr qint64 pullIntervalSecs = 600;
    static inline const QString lastPullKey = QStringLiteral("last_pull_at");

    explicit SyncController(std::function<SyncService&()> service, QObject* parent = nullptr);

    const SyncState& state() const { return m_state; }
    bool isSyncing() const { return m_state.isSyncing; }
    QString messageText() const { return m_state.message.value_or(QString()); }
    // A message that tells of a failure or a warning (a clean run's summary is none).
    bool messageIsProblem() const { return m_state.message && !m_state.messageIsSummary; }
    QDateTime lastSyncedAtValue() const { return m_state.lastSyncedAt.value_or(QDateTime()); }
    // Incoming changes waiting for their records after the last pull.
    int parkedCount() const { return m_parkedCount; }
    // The incoming changes given up since start ("table/rowId: error"), newest last.
    QStringList droppedChanges() const { return m_dropped; }
    static constexpr int droppedKept = 100;
    // "Invoice #5 (CREATE): reason", refused rows first, then the rows they hold back.
    QStringList stuckRows() const { return m_stuck; }
    // The same rows as the service lists them (ids, types, records), in that order.
    const std::vector<SyncService::StuckRow>& stuckRowList() const { return m_stuckRows; }
    int failedRowCount() const { return m_failedRows; }
    int blockedRowCount() const { return m_blockedRows; }
    // What a server reset set aside of this device's own rows, and where (empty: none).
    QString setAsideNotice() const { return m_setAside; }

    // Due when never done, done 600 s or more ago, or stamped in the future (a clock
    // set back must not stop pulls for as long as it was ahead).
    static bool pullDue(std::optional<qint64> lastPullMs, qint64 nowMs);

    // Push (failed rows too when forced), then the pull when forced, asked for
    // (pullNow: a person pressed "Sync now", a session starts), never done, or last
    // done 600 s or more ago. The interval is the scheduler's: records made on the
    // server (a counter sale, a purchase) come down only through the pull.
    QCoro::Task<void> syncNow(bool force = false, bool pullNow = false);
    QCoro::Task<void> pushNow();
    QCoro::Task<void> syncFromRealtime();
    // Before a sign-out empties the database: waits for a running run, then pushes every
    // unsent row, back-offs or not. What still cannot go is set aside by the reset.
    QCoro::Task<SyncResult> pushBeforeReset();

    // A company switch empties the database under the engine: holdRuns waits for a
    // running run to end, and until releaseRuns no push, sync or real-time run starts
    // (what is asked meanwhile is dropped, being the old company's business).
    QCoro::Task<void> holdRuns();
    void releaseRuns();
    bool isHeld() const { return m_held; }

    QCoro::Task<void> retryOp(qint64 outboxId);
    QCoro::Task<void> retryFailed();
    QCoro::Task<bool> discardOp(qint64 outboxId);
    QCoro::Task<void> clearSynced();
    // Reads the stuck rows again (after a discard, say).
    QCoro::Task<void> refreshStuck();

    Q_INVOKABLE void syncNowFromView(bool force = false);
    // Puts a failure that kept a sync from starting (the company's data could not be
    // bound) into the status message, so the sync line says why nothing is sent.
    void reportStartFailure(const QString& message);

signals:
    void stateChanged();
    // A push or sync run has ended (its outcome is in the state).
    void runFinished();
    void pullStatusChanged();
    void stuckRowsChanged();

private:
    void setState(SyncState s);
    void saveLastPull(qint64 atMs);
    // A pull from the server; one that went through is the last pull, as of `startedMs`
    // (noted only while the run's `guard` still holds: the controller may be gone).
    static QCoro::Task<SyncResult> pullNoted(SyncService& service, qint64 startedMs, QPointer<SyncController> guard);
    // Notes a pull's parked and dropped changes; gives the status line's suffix.
    QString notePull(const SyncResult& pull);
    // The end every run shares: those waiting for the run are told it is over, then the
    // run asked for meanwhile (a sync before a real-time run, before a push) starts.
    QCoro::Task<void> endRun();
    // The start every run shares: none while runs are held; while one is on, the ask is
    // remembered (askedMeanwhile) and served right after it. True: the run has started.
    bool beginRun(const std::function<void()>& askedMeanwhile);
    // The end of a run that has nothing of its own to report: the session it was started
    // in has ended meanwhile (the run only stops), or it failed (its error is shown).
    // False when the run's outcome is still to be worded.
    bool endedWithoutOutcome(bool sameSession, const std::exception_ptr& error);
    // Drops the runs asked for meanwhile.
    void forgetAsked();
    // A run that reached the server ends with the time of this sync; an offline one
    // synchronised nothing, and the time of the last sync stays.
    void showRunOutcome(const QString& message, bool offline, bool summary);

    std::function<SyncService&()> m_service;
    SyncState m_state;
    bool m_held = false;
    bool m_pushAsked = false;
    bool m_realtimeAsked = false;
    bool m_syncAsked = false;
    bool m_syncForceAsked = false;
    bool m_syncPullAsked = false;
    // The session those runs were asked for in.
    quint64 m_askedSession = 0;
    // What a sync's summary counted: a sync asked for while it ran is served by one more
    // run right after it, whose summary counts both (the seed of a first sign-in, asked
    // for twice, is not reported as the "0 downloaded" of the second run).
    struct Tally {
        int pushed = 0;
        int pulled = 0;
        bool didPull = false;
    };
    std::optional<Tally> m_lastTally;
    std::optional<Tally> m_carried;
    QStringList m_stuck;
    std::vector<SyncService::StuckRow> m_stuckRows;
    int m_failedRows = 0;
    int m_blockedRows = 0;
    QString m_setAside;
    int m_parkedCount = 0;
    QStringList m_dropped;
};

} // namespace brovan
