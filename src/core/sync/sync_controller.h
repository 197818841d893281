#pragma once

#include "core/sync/sync_result.h"
#include "core/sync/sync_state.h"

#include <QCoroTask>
#include <QObject>
#include <functional>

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
public:
    static constexpr qint64 pullIntervalSecs = 600;
    static inline const QString lastPullKey = QStringLiteral("last_pull_at");

    explicit SyncController(std::function<SyncService&()> service, QObject* parent = nullptr);

    const SyncState& state() const { return m_state; }
    bool isSyncing() const { return m_state.isSyncing; }
    QString messageText() const { return m_state.message.value_or(QString()); }
    QDateTime lastSyncedAtValue() const { return m_state.lastSyncedAt.value_or(QDateTime()); }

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

private:
    void setState(SyncState s);
    void saveLastPull();
    QCoro::Task<void> afterRun();

    std::function<SyncService&()> m_service;
    SyncState m_state;
    bool m_pushAsked = false;
    bool m_realtimeAsked = false;
};

} // namespace brovan
