#pragma once

#include <QCoroTask>

#include <functional>

#include "features/auth/providers/unsent_warning_form.h"

#include <QtQml/qqmlregistration.h>

namespace brovan {

// The login screen's form: password sign-in, or a code by SMS, each of which the
// server may extend by the authenticator code; then the post-sign-in steps.
class LoginController : public UnsentWarningForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString identifier MEMBER m_identifier NOTIFY inputsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY inputsChanged)
    Q_PROPERTY(QString authenticatorCode MEMBER m_authenticator NOTIFY inputsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY inputsChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY inputsChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY modeChanged)
    Q_PROPERTY(bool authenticatorStep READ authenticatorStep NOTIFY modeChanged)
    Q_PROPERTY(bool codeMode READ codeMode NOTIFY modeChanged)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY modeChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    explicit LoginController(QObject* parent = nullptr);

    bool passwordHidden() const { return m_passwordHidden; }
    bool authenticatorStep() const { return m_authenticatorStep; }
    bool codeMode() const { return m_codeMode; }
    bool codeSent() const { return m_codeSent; }
    QString version() const;

    // Password sign-in; in code mode the code request, or its verification once sent.
    Q_INVOKABLE void submit() override;
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void changeNumber();
    Q_INVOKABLE void leaveTwoFactor();
    Q_INVOKABLE void togglePasswordHidden();
    Q_INVOKABLE void toggleLanguage();
    // Empties the password and codes and leaves the second-factor step; called at
    // every sign-in and sign-out.
    void reportUnfinishedSignOut();
    void forgetSecrets();

    QCoro::Task<> handleLogin(bool confirmed);
    QCoro::Task<> sendLoginOtp();
    QCoro::Task<> verifyLoginOtp(bool confirmed);

signals:
    void inputsChanged();
    void modeChanged();

private:
    void signInConfirmed() override;
    // Reads the authenticator code when its step is shown; false (with the error shown) when it is empty.
    bool readTwoFactor(std::optional<QString>& code);
    // The part of every sign-in after its own input checks: the unsent-rows warning, the
    // attempt, the two-factor step when the server asks for it, and entering the program.
    QCoro::Task<> signIn(std::function<QCoro::Task<>()> attempt, std::optional<QString> proposedPhone, bool confirmed);
    QCoro::Task<> enterApp(std::optional<QString> phone);
    // Back from a step (the code sent, the second factor), refused while a request is
    // on: the step is off and what was typed for it is gone.
    void leaveStep(bool& step, QString& typed);

    QString m_identifier, m_password, m_authenticator, m_phone, m_code;
    bool m_passwordHidden = true;
    bool m_authenticatorStep = false;
    bool m_codeMode = false;
    bool m_codeSent = false;
};

} // namespace brovan
