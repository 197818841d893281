#pragma once

#include "platform/lifecycle.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// The outermost gate of the root view: with a PIN set, the application is covered by
// the lock screen at start and after at least 60 s hidden or paused (losing focus
// alone never locks). When the lock state cannot be read, it is covered by the
// unreadable screen, which offers a retry and a way out through signing in again.
class AppLockGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(bool unreadable READ unreadable NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY stateChanged)
    // The gate that covers the window holds the shell's window-wide keys while it covers
    // it (no shortcut, no palette behind the lock); other gates leave them alone.
    Q_PROPERTY(bool holdsKeys READ holdsKeys WRITE setHoldsKeys NOTIFY holdsKeysChanged)
    Q_PROPERTY(bool covering READ covering NOTIFY stateChanged)
public:
    static constexpr qint64 relockAfterMs = 60000;

    explicit AppLockGate(QObject* parent = nullptr);
    ~AppLockGate() override;

    bool holdsKeys() const { return m_holdsKeys; }
    void setHoldsKeys(bool on);
    // Something is shown over the application: the check, the lock or the unreadable screen.
    bool covering() const { return m_checking || m_unreadable || m_locked; }

    bool checking() const { return m_checking; }
    bool locked() const { return m_locked; }
    bool unreadable() const { return m_unreadable; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_errorText; }
    int pendingCount() const { return m_pendingCount; }

    QCoro::Task<> evaluate();
    Q_INVOKABLE void unlock();
    Q_INVOKABLE void retry();
    // From the unreadable screen: warns first when unsent changes would be lost.
    Q_INVOKABLE void signIn(bool confirmed = false);
    Q_INVOKABLE void cancelPending();

    void onLifecycle(Lifecycle::State state);

signals:
    void stateChanged();
    void holdsKeysChanged();

private:
    QCoro::Task<> runRetry();
    QCoro::Task<> runSignIn(bool confirmed);

    bool m_checking = true;
    bool m_locked = false;
    bool m_unreadable = false;
    bool m_busy = false;
    QString m_errorText;
    int m_pendingCount = 0;
    std::optional<qint64> m_backgroundSinceMs;
    bool m_holdsKeys = false;

    void updateKeyHold();
};

} // namespace brovan
