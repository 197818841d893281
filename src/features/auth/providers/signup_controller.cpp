/*
 * Takes a new user through signup in three steps, with submit() picking the work for the step the
 * form is on. Checking the SMS code yields the token kept in m_signupToken, and createCompany
 * registers with that token, so the details cannot go out before a code has been verified.
 * Registration first passes startSignIn, which can hold it back for an answer about unsent
 * changes; signInConfirmed then runs it again from the start.
 */
#include "features/auth/providers/signup_controller.h"

#include "core/auth/auth_service.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/auth/providers/sign_in_flow.h"

#include <QPointer>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SignupController::SignupController(QObject* parent)
    : UnsentWarningForm(parent)
{
}

bool SignupController::emailValid(const QString& email)
{
    static const QRegularExpression re(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return re.match(email).hasMatch();
}

bool SignupController::passwordValid(const QString& password)
{
    // The two lookaheads ask for a letter A-Z and a digit anywhere: "abcdefg1" passes, "abcdefgh"
    // and "abc1" do not.
    static const QRegularExpression re(u"^(?=.*[A-Za-z])(?=.*\\d).{8,}$"_s);
    return re.match(password).hasMatch();
}

void SignupController::setStep(Step s)
{
    if (!assignIfChanged(m_step, s))
        return;
    emit stepChanged();
}

void SignupController::submit()
{
    if (busy())
        return;
    // The returned tasks are dropped: a QCoro task starts at once and runs on without being
    // awaited.
    switch (m_step) {
    case PhoneStep:
        sendOtp();
        break;
    case OtpStep:
        verifyOtp();
        break;
    case DetailsStep:
        createCompany();
        break;
    }
}

void SignupController::changeNumber()
{
    if (busy())
        return;
    m_code.clear();
    // A MEMBER property notifies only when it is written through the property, so a change made
    // here has to be announced by hand.
    emit inputsChanged();
    setStep(PhoneStep);
}

void SignupController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

void SignupController::signInConfirmed()
{
    // Every check runs again on the fields as they are now; only the count of unsent changes is
    // skipped.
    createCompany(true);
}

QCoro::Task<> SignupController::sendOtp()
{
    co_await sendCode(m_phone, &AuthService::requestSignupOtp, [this] {
        setStep(OtpStep);
        showSuccess(t(u"auto.signup_otp_sent"_s));
    });
}

QCoro::Task<> SignupController::verifyOtp()
{
    // In ASCII digits, as the code was asked for (sendCode).
    const QString code = Fmt::latinDigits(m_code.trimmed());
    if (code.size() != 6) {
        showError(t(u"auto.signup_otp_length"_s));
        co_return;
    }
    const QString phone = Fmt::latinDigits(m_phone.trimmed());
    std::optional<QString> token;
    co_await runStep([&]() -> QCoro::Task<> { token = co_await AuthService::verifySignupOtp(phone, code); },
        [&] {
            m_signupToken = token;
            setStep(DetailsStep);
        });
}

QCoro::Task<> SignupController::createCompany(bool confirmed)
{
    // Copied before the first wait, so edits made meanwhile do not reach the request. The password
    // is not trimmed: spaces in it count.
    const QString shop = m_shop.trimmed();
    const QString phone = Fmt::latinDigits(m_phone.trimmed());
    const QString name = m_name.trimmed();
    const QString email = m_email.trimmed();
    const QString password = m_password;
    if (shop.isEmpty() || name.isEmpty() || email.isEmpty()) {
        showError(t(u"auto.signup_fill_all_fields"_s));
        co_return;
    }
    if (!emailValid(email)) {
        showError(t(u"auto.signup_email_invalid"_s));
        co_return;
    }
    if (!passwordValid(password)) {
        showError(t(u"auto.signup_password_rule"_s));
        co_return;
    }
    if (!m_signupToken) {
        setStep(PhoneStep);
        showError(t(u"auto.signup_verify_phone_again"_s));
        co_return;
    }
    const QString token = *m_signupToken;
    QPointer guard{this};
    if (!co_await startSignIn(confirmed))
        co_return;
    co_await awaitStep(
        [&]() -> QCoro::Task<> {
            co_await AuthService::registerCompany(email, name, password, token, shop);
            const std::optional<QString> proposedPhone = phone;
            // The name handed to enterApp is the shop's, not the user's.
            const std::optional<QString> proposedName = shop;
            co_await SignInFlow::enterApp(proposedPhone, proposedName);
        },
        [this] { emit saved(); });
    // The form may be destroyed during the waits, so `this` is touched only while the guard holds.
    if (guard)
        setBusy(false);
}

} // namespace brovan
