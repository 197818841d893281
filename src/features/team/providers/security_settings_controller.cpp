/*
 * Backs the account-security page: invokable calls check what they can at once, then start a
 * coroutine that awaits the server or the device's lock store and reports back through
 * stateChanged. Two-factor changes and the password reset take two steps: a signal has the page
 * ask, and a confirm call then sends the request. Lock store writes pass through one helper, and
 * the PIN and fingerprint fields take a new value only after the store took it. The controller may
 * be destroyed during an await, so a coroutine here touches members again only after a QPointer
 * guard, or a helper's true result, shows it still exists.
 */
#include "features/team/providers/security_settings_controller.h"

#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/security/app_lock.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// A write of the device's lock store (the PIN, the fingerprint switch); false when the
// store refused it.
QCoro::Task<bool> lockStoreTook(QCoro::Task<> write)
{
    // An exception the write ended with is rethrown at the co_await, so the await itself has to
    // sit inside the try.
    try {
        co_await std::move(write);
    } catch (...) {
        co_return false;
    }
    co_return true;
}
} // namespace

SecuritySettingsController::SecuritySettingsController(QObject* parent) : FormController(parent)
{
    load();
}

QString SecuritySettingsController::accountEmail() const
{
    // A missing address and an empty one both become the dash. It is for display only: the reset
    // methods read the token store themselves and test for empty.
    const QString e = TokenStore::userEmail().value_or(QString());
    return e.isEmpty() ? u"—"_s : e;
}

bool SecuritySettingsController::twoFactorOnIn(const QJsonValue& payload)
{
    if (!payload.isObject())
        return false;
    const QJsonObject o = payload.toObject();
    // Only a JSON true counts, under either key: {"enabled": 1} or {"enabled": "true"} reads as
    // off, and {"enabled": false, "twoFactorEnabled": true} reads as on.
    return o.value(u"enabled"_s) == QJsonValue(true) || o.value(u"twoFactorEnabled"_s) == QJsonValue(true);
}

void SecuritySettingsController::load()
{
    loadAsync();
}

QCoro::Task<> SecuritySettingsController::loadAsync()
{
    QPointer guard{this};
    m_loading = true;
    emit stateChanged();
    // Results gather in locals and reach the members together after the last await, so the page
    // never shows half of a new read.
    bool pin = false, biometric = false;
    // An unreadable lock state reads as no PIN here; the lock gate says why on its own.
    try {
        // The PIN is read first, so if only the fingerprint read throws, the PIN found is kept and
        // the fingerprint counts as off.
        pin = co_await AppLock::isPinSet();
        biometric = co_await AppLock::isBiometricEnabled();
    } catch (...) {
    }
    const bool available = AppLock::canUseBiometrics();
    bool twoFactor = false;
    bool unknown = false;
    try {
        const ApiResponse r = co_await ApiClient::instance().getData(u"/auth/2fa/status"_s);
        twoFactor = twoFactorOnIn(ApiClient::unwrap(r));
    } catch (...) {
        // A failed status request is kept apart from "off": while it stands, toggleTwoFactor does
        // nothing.
        unknown = true;
    }
    if (!guard)
        co_return;
    m_deviceLabel = u"windows"_s;
    m_pinSet = pin;
    // A stored fingerprint switch shows as on only where biometrics can be used now; the stored
    // value is left as it is.
    m_biometricOn = biometric && available;
    m_biometricAvailable = available;
    m_twoFactorOn = twoFactor;
    m_twoFactorUnknown = unknown;
    m_loading = false;
    emit stateChanged();
}

void SecuritySettingsController::toggleTwoFactor(bool on)
{
    if (m_twoFactorUnknown || busy())
        return;
    if (on)
        setupAsync();
    else
        emit codeAsked(u"disable"_s, t(u"auto.disable_two_factor"_s), QString());
}

QCoro::Task<> SecuritySettingsController::setupAsync()
{
    QJsonValue payload;
    // The lambdas hold payload by reference. That works because this coroutine's frame, where it
    // lives, waits here until runWrite has finished.
    co_await runWrite(
        [&payload]() -> QCoro::Task<> {
            const ApiResponse r = co_await ApiClient::instance().postData(u"/auth/2fa/setup"_s, QJsonObject{});
            payload = ApiClient::unwrap(r);
        },
        {.failureKey = u"auto.could_not_start_setup"_s, .done = [this, &payload] {
             if (!payload.isObject())
                 return;
             const QJsonValue secret = payload.toObject().value(u"secret"_s);
             emit codeAsked(u"enable"_s, t(u"auto.enable_two_factor"_s), secret.isString() ? secret.toString() : QString());
         }});
}

void SecuritySettingsController::confirmCode(const QString& mode, const QString& code)
{
    static const QRegularExpression sixDigits(u"^[0-9]{6}$"_s);
    // The mode becomes the last part of the request path, so only the two words codeAsked sends
    // out are let through.
    if (busy() || !sixDigits.match(code).hasMatch() || (mode != u"enable"_s && mode != u"disable"_s))
        return;
    confirmCodeAsync(mode, code);
}

QCoro::Task<> SecuritySettingsController::confirmCodeAsync(QString mode, QString code)
{
    QPointer guard{this};
    setBusy(true);
    bool ok = true;
    try {
        co_await ApiClient::instance().postData(u"/auth/2fa/"_s + mode, QJsonObject{{u"code"_s, code}});
    } catch (...) {
        ok = false;
    }
    // Cleared before the guard, so this copy of the code goes on success, on failure and when the
    // controller is gone.
    code.clear();
    if (!guard)
        co_return;
    setBusy(false);
    if (!ok) {
        showError(t(u"auto.code_did_not_match"_s));
        emit stateChanged(); // the switch goes back to what it showed
        co_return;
    }
    m_twoFactorOn = mode == u"enable"_s;
    emit stateChanged();
    showSuccess(t(m_twoFactorOn ? u"auto.two_factor_enabled"_s : u"auto.two_factor_disabled"_s));
}

void SecuritySettingsController::sendPasswordReset()
{
    const QString email = TokenStore::userEmail().value_or(QString());
    if (email.isEmpty()) {
        showError(t(u"auto.account_email_not_found"_s));
        return;
    }
    // Nothing is sent yet; confirmPasswordReset sends the request once the user agrees.
    emit resetAsked(t(u"auto.password_reset_link_will_be_sent"_s, {{u"email"_s, email}}));
}

void SecuritySettingsController::confirmPasswordReset()
{
    const QString email = TokenStore::userEmail().value_or(QString());
    if (!email.isEmpty() && !busy())
        resetAsync(email);
}

QCoro::Task<> SecuritySettingsController::resetAsync(QString email)
{
    co_await runWrite(
        [email]() -> QCoro::Task<> {
            co_await ApiClient::instance().postData(u"/auth/forgot-password"_s, QJsonObject{{u"email"_s, email}});
        },
        {.success = t(u"auto.email_sent"_s), .failureKey = u"auto.could_not_send"_s});
}

QString SecuritySettingsController::newPinProblem(const QString& pin, const QString& again) const
{
    static const QRegularExpression fourDigits(u"^[0-9]{4}$"_s);
    // Format comes before equality: "12a4" twice gives the 4-digit line, "1234" and "1235" the
    // mismatch line.
    if (!fourDigits.match(pin).hasMatch())
        return t(u"auto.enter_a_4_digit_pin"_s);
    if (again != pin)
        return t(u"auto.pins_do_not_match"_s);
    return {};
}

void SecuritySettingsController::enableLock(const QString& pin)
{
    // Passing the PIN as its own repeat leaves only the format check.
    if (newPinProblem(pin, pin).isEmpty())
        enableLockAsync(pin, false);
}

void SecuritySettingsController::changePin(const QString& pin, const QString& proof)
{
    if (!newPinProblem(pin, pin).isEmpty())
        return;
    // Redeemed after the format check, so a malformed PIN returns before the proof is used.
    if (!AppLock::redeemProof(proof)) {
        showError(t(u"auto.verification_failed"_s));
        return;
    }
    enableLockAsync(pin, true);
}

QCoro::Task<bool> SecuritySettingsController::lockWrite(QCoro::Task<> write, bool switchBack)
{
    QPointer guard{this};
    const bool stored = co_await lockStoreTook(std::move(write));
    // Callers stop on false without touching a member, which is what makes this answer right for a
    // controller that is gone.
    if (!guard)
        co_return false;
    if (!stored) {
        showError(t(u"auth_keyring.store_failed"_s));
        if (switchBack)
            emit stateChanged();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> SecuritySettingsController::noPinYet()
{
    // Read from the store itself, not from the page: a page that opened while the store
    // could not be read shows no PIN, and a new one over the PIN that is there would be a
    // change without the proof of the current one.
    QPointer guard{this};
    // Three outcomes: empty when the read failed, false for no PIN, true for one. If only the
    // fingerprint read throws, this stays true and the PIN is still reported.
    std::optional<bool> set;
    bool biometric = false;
    try {
        set = co_await AppLock::isPinSet();
        if (*set)
            biometric = co_await AppLock::isBiometricEnabled();
    } catch (...) {
    }
    if (!guard)
        co_return false;
    if (set && !*set)
        co_return true;
    if (!set) {
        showError(t(u"auth_keyring.store_failed"_s));
        co_return false;
    }
    m_pinSet = true;
    m_biometricOn = biometric && m_biometricAvailable;
    emit stateChanged();
    showError(t(u"auto.pin_already_set"_s));
    co_return false;
}

QCoro::Task<> SecuritySettingsController::enableLockAsync(QString pin, bool change)
{
    // Only a first PIN needs this check; a change comes with a redeemed proof instead.
    if (!change && !co_await noPinYet()) {
        pin.clear();
        co_return;
    }
    // Only the credential store can refuse a new PIN.
    const bool ok = co_await lockWrite(AppLock::setPin(pin));
    pin.clear();
    if (!ok)
        co_return;
    m_pinSet = true;
    emit stateChanged();
    showSuccess(t(change ? u"auto.pin_changed"_s : u"auto.app_lock_enabled"_s));
}

void SecuritySettingsController::disableLock(const QString& proof)
{
    if (!AppLock::redeemProof(proof)) {
        showError(t(u"auto.verification_failed"_s));
        return;
    }
    disableLockAsync();
}

QCoro::Task<> SecuritySettingsController::disableLockAsync()
{
    // Refused, the PIN may still be stored: the lock stays shown as on.
    if (!co_await lockWrite(AppLock::clearPin()))
        co_return;
    m_pinSet = false;
    // The fingerprint goes off with the PIN, as toggleBiometric refuses to work without one.
    m_biometricOn = false;
    emit stateChanged();
    showSuccess(t(u"auto.app_lock_disabled"_s));
}

void SecuritySettingsController::toggleBiometric(bool on)
{
    if (!m_pinSet)
        return;
    biometricAsync(on);
}

QCoro::Task<bool> SecuritySettingsController::storeBiometric(bool on)
{
    // The page's switch has already moved, so a refusal must emit stateChanged for it to return to
    // m_biometricOn.
    if (!co_await lockWrite(AppLock::setBiometricEnabled(on), true))
        co_return false;
    m_biometricOn = on;
    emit stateChanged();
    co_return true;
}

QCoro::Task<> SecuritySettingsController::biometricAsync(bool on)
{
    if (!on) {
        co_await storeBiometric(false);
        co_return;
    }
    // Asked afresh, since m_biometricAvailable dates from the last load.
    if (!AppLock::canUseBiometrics()) {
        showError(t(u"auto.no_fingerprint_registered_on_this_phone"_s));
        emit stateChanged();
        co_return;
    }
    QPointer guard{this};
    const bool passed = co_await AppLock::authenticateBiometric(t(u"auto.verify_once_to_enable_fingerprint"_s));
    if (!guard)
        co_return;
    if (!passed) {
        showError(t(u"auto.verification_failed"_s));
        emit stateChanged();
        co_return;
    }
    // False also covers a controller destroyed during the write, so showSuccess runs only on a
    // live one.
    if (co_await storeBiometric(true))
        showSuccess(t(u"auto.fingerprint_enabled"_s));
}

} // namespace brovan
