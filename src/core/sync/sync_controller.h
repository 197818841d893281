#pragma once

#include "core/sync/sync_result.h"
#include "core/sync/sync_state.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace brovan {

class SyncService;

// Runs pushes and syncs for the whole program and reports their state to the status
// views. Only one run at a time: a run asked for while another goes on does not start
// a second one at once, but a push or real-time trigger is remembered and, when the
// run ends, carried out once if the outbox still holds unsent rows (or, for a
// real-time notice, always), so nothing queued meanwhile waits for the next signal.
class SyncController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY stateChanged)
    Q_PROPERTY(QString message READ messageText NOTIFY stateChanged)
    Q_PROPERTY(QDateTime lastSyncedAt READ lastSyncedAtValue NOTIFY stateChanged)
    Q_PROPERTY(int parkedCount READ parkedCount NOTIFY pullStatusChanged)
    Q_PROPERTY(QStringList droppedChanges READ droppedChanges NOTIFY pullStatusChanged)
public:
    static constexpr qint64 pullIntervalSecs = 600;
    static inline const QString lastPullKey = QStringLiteral("last_pull_at");

    explicit SyncController(std::function<SyncService&()> service, QObject* parent = nullptr);

    const SyncState& state() const { return m_state; }
    bool isSyncing() const { return m_state.isSyncing; }
    QString messageText() const { return m_state.message.value_or(QString()); }
    QDateTime lastSyncedAtValue() const { return m_state.lastSyncedAt.value_or(QDateTime()); }
    // Incoming changes waiting for their records after the last pull.
    int parkedCount() const { return m_parkedCount; }
    // The incoming changes given up since start ("table/rowId: error"), newest last.
    QStringList droppedChanges() const { return m_dropped; }
    static constexpr int droppedKept = 100;

    // Due when never done, done 600 s or more ago, or stamped in the future (a clock
    // set back must not stop pulls for as long as it was ahead).
    static bool pullDue(std::optional<qint64> lastPullMs, qint64 nowMs);

    // Push (failed rows too when forced), then the pull when forced, never done, or
    // last done 600 s or more ago.
    QCoro::Task<void> syncNow(bool force = false);
    QCoro::Task<void> pushNow();
    QCoro::Task<void> syncFromRealtime();

    QCoro::Task<void> retryOp(qint64 outboxId);
    QCoro::Task<void> retryFailed();
    QCoro::Task<bool> discardOp(qint64 outboxId);
    QCoro::Task<void> clearSynced();

    Q_INVOKABLE void syncNowFromView(bool force = false);

signals:
    void stateChanged();
    // A push or sync run has ended (its outcome is in the state).
    void runFinished();
    void pullStatusChanged();

private:
    void setState(SyncState s);
    void saveLastPull(qint64 atMs);
    // Notes a pull's parked and dropped changes; gives the status line's suffix.
    QString notePull(const SyncResult& pull);
    QCoro::Task<void> afterRun();

    std::function<SyncService&()> m_service;
    SyncState m_state;
    bool m_pushAsked = false;
    bool m_realtimeAsked = false;
    int m_parkedCount = 0;
    QStringList m_dropped;
};

} // namespace brovan
