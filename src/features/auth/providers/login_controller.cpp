#include "features/auth/providers/login_controller.h"

#include "core/auth/auth_service.h"
#include "core/auth/token_store.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/auth/providers/sign_in_flow.h"

#include <QCoreApplication>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

LoginController::LoginController(QObject* parent)
    : UnsentWarningForm(parent)
{
    // Whoever signs in or out, the form keeps no secret of the last attempt: the
    // password (the eye would show it), the codes and the second-factor step.
    connect(&TokenStore::instance(), &TokenStore::loggedInChanged, this, [this] {
        forgetSecrets();
        reportUnfinishedSignOut();
    });
    reportUnfinishedSignOut();
}

void LoginController::reportUnfinishedSignOut()
{
    // The credential store kept the last session's tokens: the next person must know
    // that this computer did not forget them (they are not restored, all the same).
    if (TokenStore::takeSignOutUnfinished())
        showError(t(u"auth_keyring.sign_out_kept"_s));
}

void LoginController::forgetSecrets()
{
    m_password.clear();
    m_authenticator.clear();
    m_code.clear();
    m_passwordHidden = true;
    m_authenticatorStep = false;
    m_codeSent = false;
    setUnsentCount(0);
    clearError();
    emit inputsChanged();
    emit modeChanged();
}

QString LoginController::version() const
{
    return QCoreApplication::applicationVersion();
}

void LoginController::submit()
{
    if (busy())
        return;
    if (!m_codeMode)
        handleLogin(false);
    else if (m_codeSent)
        verifyLoginOtp(false);
    else
        sendLoginOtp();
}

void LoginController::leaveStep(bool& step, QString& typed)
{
    if (busy())
        return;
    step = false;
    typed.clear();
    emit inputsChanged();
    emit modeChanged();
}

void LoginController::toggleMode()
{
    if (busy())
        return;
    m_codeMode = !m_codeMode;
    leaveStep(m_codeSent, m_code);
}

void LoginController::changeNumber()
{
    leaveStep(m_codeSent, m_code);
}

void LoginController::leaveTwoFactor()
{
    leaveStep(m_authenticatorStep, m_authenticator);
}

void LoginController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit modeChanged();
}

void LoginController::toggleLanguage()
{
    auto& l10n = Localization::instance();
    l10n.chooseLanguage(l10n.isBengali() ? u"en"_s : u"bn"_s);
}

void LoginController::signInConfirmed()
{
    if (m_codeMode)
        verifyLoginOtp(true);
    else
        handleLogin(true);
}

QCoro::Task<> LoginController::enterApp(std::optional<QString> phone)
{
    // The root view may have replaced this screen meanwhile; the steps run to their end.
    co_await awaitStep([phone] { return SignInFlow::enterApp(phone); }, [this] { emit saved(); });
}

bool LoginController::readTwoFactor(std::optional<QString>& code)
{
    if (!m_authenticatorStep)
        return true;
    code = Fmt::latinDigits(m_authenticator.trimmed());
    if (code->isEmpty()) {
        showError(t(u"auto.enter_authenticator_code"_s));
        return false;
    }
    return true;
}

QCoro::Task<> LoginController::signIn(
    std::function<QCoro::Task<>()> attempt, std::optional<QString> proposedPhone, bool confirmed)
{
    QPointer guard{this};
    if (!co_await startSignIn(confirmed))
        co_return;
    bool signedIn = false;
    bool twoFactorNeeded = false;
    std::optional<QString> failure;
    try {
        co_await attempt();
        signedIn = true;
    } catch (const TwoFactorRequiredException&) {
        twoFactorNeeded = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (signedIn) {
        if (guard) {
            co_await enterApp(proposedPhone);
        } else {
            // The saved token made the root view replace this screen (and this object)
            // while the sign-in was answered: the steps into the program still run.
            try {
                co_await SignInFlow::enterApp(proposedPhone);
            } catch (const std::exception&) {
            }
        }
    }
    if (!guard)
        co_return;
    if (twoFactorNeeded) {
        m_authenticatorStep = true;
        emit modeChanged();
    }
    if (failure)
        showError(*failure);
    setBusy(false);
}

QCoro::Task<> LoginController::handleLogin(bool confirmed)
{
    const QString identifier = m_identifier.trimmed();
    const QString password = m_password;
    if (identifier.isEmpty() || password.isEmpty()) {
        showError(t(u"auto.enter_login_and_password"_s));
        co_return;
    }
    std::optional<QString> twoFactor;
    if (!readTwoFactor(twoFactor))
        co_return;
    co_await signIn([identifier, password, twoFactor]() { return AuthService::login(identifier, password, twoFactor); },
        std::nullopt, confirmed);
}

QCoro::Task<> LoginController::sendLoginOtp()
{
    co_await sendCode(m_phone, &AuthService::requestLoginOtp, [this] {
        m_codeSent = true;
        emit modeChanged();
        showSuccess(t(u"auto.otp_code_sent_check_sms"_s));
    });
}

QCoro::Task<> LoginController::verifyLoginOtp(bool confirmed)
{
    // In ASCII digits, as the code was asked for (sendCode).
    const QString code = Fmt::latinDigits(m_code.trimmed());
    const QString phone = Fmt::latinDigits(m_phone.trimmed());
    if (code.size() != 6) {
        showError(t(u"auto.signup_otp_length"_s));
        co_return;
    }
    std::optional<QString> twoFactor;
    if (!readTwoFactor(twoFactor))
        co_return;
    // The phone that signed in is offered to the profile when it has none.
    co_await signIn([phone, code, twoFactor]() { return AuthService::loginWithOtp(phone, code, twoFactor); }, phone,
        confirmed);
}

} // namespace brovan
