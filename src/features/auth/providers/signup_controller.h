/*
 * Gives QML the signup form: the inputs as writable properties, the current step and the
 * password's visibility as read-only ones, and submit() as the single action that moves the form
 * on. The step changes only through setStep, which signals a real change.
 */
#pragma once

#include <QCoroTask>

#include "features/auth/providers/unsent_warning_form.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// The signup form: the mobile number, the SMS code (which yields a signup token), then
// the company and user details; registration signs the new user in.
class SignupController : public UnsentWarningForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY inputsChanged)
    Q_PROPERTY(QString code MEMBER m_code NOTIFY inputsChanged)
    Q_PROPERTY(QString shopName MEMBER m_shop NOTIFY inputsChanged)
    Q_PROPERTY(QString fullName MEMBER m_name NOTIFY inputsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY inputsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY inputsChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
public:
    // QML sees the step as a plain int, so these numbers are part of what the screens rely on.
    enum Step { PhoneStep = 0, OtpStep = 1, DetailsStep = 2 };
    Q_ENUM(Step)

    explicit SignupController(QObject* parent = nullptr);

    int step() const { return m_step; }
    bool passwordHidden() const { return m_passwordHidden; }

    Q_INVOKABLE void submit() override;
    Q_INVOKABLE void changeNumber();
    Q_INVOKABLE void togglePasswordHidden();

    QCoro::Task<> sendOtp();
    QCoro::Task<> verifyOtp();
    // `confirmed` is true once the user has accepted the warning about unsent changes.
    QCoro::Task<> createCompany(bool confirmed = false);

    static bool emailValid(const QString& email);
    static bool passwordValid(const QString& password);

signals:
    void inputsChanged();
    void stepChanged();
    void passwordHiddenChanged();

private:
    void setStep(Step s);
    void signInConfirmed() override;

    QString m_phone, m_code, m_shop, m_name, m_email, m_password;
    Step m_step = PhoneStep;
    // Empty until a code has been verified; without it createCompany goes back to PhoneStep.
    std::optional<QString> m_signupToken;
    bool m_passwordHidden = true;
};

} // namespace brovan
