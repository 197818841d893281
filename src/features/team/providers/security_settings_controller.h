#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The account-security page: the account's password-reset mail and two-factor state on
// the server, this computer's app-lock PIN and fingerprint unlock through AppLock. The
// authenticator key, the codes and the PINs pass through here on their way and are
// kept nowhere: the key goes to the code dialog (codeAsked) and lives only there.
class SecuritySettingsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool twoFactorOn READ twoFactorOn NOTIFY stateChanged)
    Q_PROPERTY(bool twoFactorUnknown READ twoFactorUnknown NOTIFY stateChanged)
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY stateChanged)
    Q_PROPERTY(bool biometricOn READ biometricOn NOTIFY stateChanged)
    Q_PROPERTY(bool biometricAvailable READ biometricAvailable NOTIFY stateChanged)
    Q_PROPERTY(QString deviceLabel READ deviceLabel NOTIFY stateChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY stateChanged)
public:
    explicit SecuritySettingsController(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool twoFactorOn() const { return m_twoFactorOn; }
    bool twoFactorUnknown() const { return m_twoFactorUnknown; }
    bool pinSet() const { return m_pinSet; }
    bool biometricOn() const { return m_biometricOn; }
    bool biometricAvailable() const { return m_biometricAvailable; }
    QString deviceLabel() const { return m_deviceLabel; }
    QString accountEmail() const;

    // Whether a status answer says two-factor is on ("enabled", else "twoFactorEnabled").
    static bool twoFactorOnIn(const QJsonValue& payload);

    Q_INVOKABLE void load();
    // On: the setup, then codeAsked("enable", key); off: codeAsked("disable", "").
    Q_INVOKABLE void toggleTwoFactor(bool on);
    // Exactly six digits, or nothing is sent.
    Q_INVOKABLE void confirmCode(const QString& mode, const QString& code);
    // resetAsked(text) when the account has an e-mail.
    Q_INVOKABLE void sendPasswordReset();
    Q_INVOKABLE void confirmPasswordReset();
    // The new-PIN dialog's check: "" when the two entries are one 4-digit PIN, else the
    // line to show under them.
    Q_INVOKABLE QString newPinProblem(const QString& pin, const QString& again) const;
    // After the new-PIN dialog: switch the lock on, or change the PIN. Changing it and
    // turning the lock off need the lock view's proof that the current PIN was just
    // confirmed (AppLock::redeemProof); without it nothing changes.
    Q_INVOKABLE void enableLock(const QString& pin);
    Q_INVOKABLE void changePin(const QString& pin, const QString& proof);
    Q_INVOKABLE void disableLock(const QString& proof);
    Q_INVOKABLE void toggleBiometric(bool on);

    QCoro::Task<> loadAsync();

signals:
    void stateChanged();
    void codeAsked(const QString& mode, const QString& title, const QString& key);
    void resetAsked(const QString& text);

private:
    QCoro::Task<> setupAsync();
    QCoro::Task<> confirmCodeAsync(QString mode, QString code);
    QCoro::Task<> resetAsync(QString email);
    QCoro::Task<> enableLockAsync(QString pin, bool change);
    // True when the lock store holds no PIN yet; otherwise the page is told of the PIN
    // that is there (or of a store that cannot be read) and the refusal shown.
    QCoro::Task<bool> noPinYet();
    QCoro::Task<> disableLockAsync();
    QCoro::Task<> biometricAsync(bool on);
    // Stores the fingerprint switch: true once stored and shown. A refusal of the
    // credential store is said and the switch goes back; false also when the page closed.
    QCoro::Task<bool> storeBiometric(bool on);
    // A write of the device's lock store: false when the store refused it (the refusal
    // shown and, with `switchBack`, the state told again so the switch goes back) or
    // when the controller went meanwhile (then nothing is touched).
    QCoro::Task<bool> lockWrite(QCoro::Task<> write, bool switchBack = false);

    bool m_loading = true;
    bool m_twoFactorOn = false;
    bool m_twoFactorUnknown = false;
    bool m_pinSet = false;
    bool m_biometricOn = false;
    bool m_biometricAvailable = false;
    QString m_deviceLabel = QStringLiteral("—");
};

} // namespace brovan
