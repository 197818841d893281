/*
 * Decides whether a cover lies over the application and why: still checking, locked, or lock state
 * unreadable. evaluate works this out from the stored PIN at construction, on a long enough return
 * from the background and on retry; signing in again ends the unreadable state by logging out.
 * Each change is announced through stateChanged, which also updates the hold on the window's keys.
 * The coroutines check a QPointer after waiting, since the gate may be gone by then.
 */
#include "core/security/app_lock_gate.h"

#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/l10n/localization.h"
#include "core/navigation/window_key_filter.h"
#include "core/security/app_lock.h"
#include "platform/platform.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AppLockGate::AppLockGate(QObject* parent)
    : QObject(parent)
{
    connect(&Platform::lifecycle(), &Lifecycle::stateChanged, this,
        [this](Lifecycle::State s, Lifecycle::State) { onLifecycle(s); });
    // Connected before evaluate, so that its first result already reaches the key hold.
    connect(this, &AppLockGate::stateChanged, this, &AppLockGate::updateKeyHold);
    evaluate();
}

AppLockGate::~AppLockGate()
{
    // The hold is global; a gate that does not own it must not release it.
    if (m_holdsKeys)
        WindowKeyFilter::setHeld(false);
}

void AppLockGate::setHoldsKeys(bool on)
{
    if (on == m_holdsKeys)
        return;
    // Released while the flag is still on, because updateKeyHold does nothing once it is off.
    if (m_holdsKeys)
        WindowKeyFilter::setHeld(false);
    m_holdsKeys = on;
    updateKeyHold();
    emit holdsKeysChanged();
}

void AppLockGate::updateKeyHold()
{
    if (m_holdsKeys)
        WindowKeyFilter::setHeld(covering());
}

QCoro::Task<> AppLockGate::evaluate()
{
    QPointer guard{this};
    // Stays empty when the read throws, which is different from false, meaning no PIN is set.
    std::optional<bool> enabled;
    try {
        enabled = co_await AppLock::isPinSet();
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return;
    // The lock guards a session. Without one (a first start on a machine whose
    // credential store cannot be reached, where no lock was ever set) there is nothing
    // behind it: the login screen shows, and signing in says what the store lacks.
    const bool nothingToGuard = !enabled && !TokenStore::isLoggedIn();
    m_unreadable = !enabled.has_value() && !nothingToGuard;
    m_locked = enabled.value_or(false);
    m_checking = false;
    emit stateChanged();
}

void AppLockGate::onLifecycle(Lifecycle::State state)
{
    const qint64 now = Platform::clock().nowMs();
    if (state == Lifecycle::State::Hidden || state == Lifecycle::State::Paused) {
        m_backgroundSinceMs = now;
    } else if (state == Lifecycle::State::Resumed) {
        const auto since = m_backgroundSinceMs;
        m_backgroundSinceMs.reset();
        // An absence of exactly 60000 ms already counts; 59999 ms does not.
        if (since && now - *since >= relockAfterMs)
            evaluate();
    }
}

void AppLockGate::unlock()
{
    // Checks nothing itself: the PIN or biometric check has to have passed before this call.
    m_locked = false;
    emit stateChanged();
}

void AppLockGate::retry()
{
    if (!m_busy)
        runRetry();
}

QCoro::Task<> AppLockGate::runRetry()
{
    QPointer guard{this};
    m_busy = true;
    m_errorText.clear();
    emit stateChanged();
    co_await evaluate();
    if (!guard)
        co_return;
    // evaluate has swallowed the read error, so the flag it leaves tells whether the retry failed.
    if (m_unreadable)
        m_errorText = Localization::instance().t(u"app_lock_unreadable.failed"_s);
    m_busy = false;
    emit stateChanged();
}

void AppLockGate::signIn(bool confirmed)
{
    if (!m_busy)
        runSignIn(confirmed);
}

void AppLockGate::cancelPending()
{
    m_pendingCount = 0;
    emit stateChanged();
}

QCoro::Task<> AppLockGate::runSignIn(bool confirmed)
{
    QPointer guard{this};
    if (!confirmed) {
        const int pending = co_await AuthService::pendingUnsyncedCountOrNone();
        if (!guard)
            co_return;
        // Stops here with the count for the screen to show; signIn(true) then goes on without
        // counting again.
        if (pending > 0) {
            m_pendingCount = pending;
            emit stateChanged();
            co_return;
        }
    }
    m_pendingCount = 0;
    m_busy = true;
    m_errorText.clear();
    emit stateChanged();
    bool signedOut = false;
    try {
        if (auto stop = SessionHooks::instance().stopRealtime)
            stop();
        co_await AuthService::logout(true);
        signedOut = true;
    } catch (const std::exception&) {
    }
    // The PIN is cleared only after the logout succeeded, so a failed one leaves the lock in
    // place.
    if (signedOut) {
        try {
            co_await AppLock::clearPin();
        } catch (const std::exception&) {
            // The session is gone; the login screen shows all the same.
        }
    }
    if (!guard)
        co_return;
    if (signedOut) {
        // Set directly, as another evaluate would read the storage that may still be failing.
        m_checking = m_locked = m_unreadable = false;
    } else {
        m_errorText = Localization::instance().t(u"app_lock_unreadable.failed"_s);
    }
    m_busy = false;
    emit stateChanged();
}

} // namespace brovan
