#include "core/security/lock_screen_controller.h"

#include "core/l10n/localization.h"
#include "core/security/app_lock.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

int LockScreenController::lockoutSecondsShown(std::chrono::milliseconds remaining)
{
    // Whole seconds, rounded up: a lock-out of 30 s says 30 whether it is read at once or
    // a moment later, and its last fraction of a second still says 1. (Cutting off the
    // fraction and adding one gives the same except at a whole second, where it would
    // promise one second more than is left: 31 for a lock-out read as it starts.)
    return int((remaining.count() + 999) / 1000);
}

LockScreenController::LockScreenController(QObject* parent)
    : QObject(parent)
{
}

void LockScreenController::submit()
{
    if (!m_busy)
        runSubmit();
}

void LockScreenController::tryBiometric()
{
    if (!m_busy)
        runBiometric();
}

QCoro::Task<> LockScreenController::runBiometric()
{
    QPointer guard{this};
    bool offered = false;
    try {
        offered = co_await AppLock::isBiometricEnabled() && AppLock::canUseBiometrics();
    } catch (const std::exception&) {
    }
    if (!guard || !offered)
        co_return;
    m_biometric = true;
    emit stateChanged();
    const QString reason = Localization::instance().t(u"auto.biometric_unlock_reason"_s);
    bool passed = false;
    try {
        passed = co_await AppLock::authenticateBiometric(reason);
    } catch (const std::exception&) {
    }
    if (guard && passed) {
        m_proof = AppLock::takeProof();
        emit stateChanged();
        emit unlocked();
    }
}

QCoro::Task<> LockScreenController::runSubmit()
{
    auto& l10n = Localization::instance();
    if (m_pin.size() < 4) {
        m_errorText = l10n.t(u"auto.enter_four_digit_pin"_s);
        emit stateChanged();
        co_return;
    }
    QPointer guard{this};
    m_busy = true;
    m_errorText.clear();
    emit stateChanged();
    const QString pin = m_pin;
    std::optional<bool> right;
    std::chrono::milliseconds remaining{0};
    try {
        right = co_await AppLock::verifyPin(pin);
        if (!*right)
            remaining = co_await AppLock::lockoutRemaining();
    } catch (const std::exception&) {
    }
    if (!guard)
        co_return;
    if (right && *right) {
        m_busy = false;
        m_proof = AppLock::takeProof();
        emit stateChanged();
        emit unlocked();
        co_return;
    }
    m_busy = false;
    if (!right)
        m_errorText = l10n.t(u"app_lock_unreadable.failed"_s);
    else if (remaining.count() <= 0)
        m_errorText = l10n.t(u"auto.pin_mismatch"_s);
    else
        m_errorText = l10n.t(u"auto.pin_locked_out"_s, {{u"seconds"_s, QString::number(lockoutSecondsShown(remaining))}});
    m_pin.clear();
    emit pinChanged();
    emit stateChanged();
}

} // namespace brovan
