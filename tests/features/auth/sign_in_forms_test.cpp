// The rules of the sign-in and signup forms against the loopback server: the 11-digit
// mobile number, the 6-character code, the second-factor step, and what the login form
// keeps after a session ends.
#include "core/network/session_test_env.h"

#include "core/l10n/localization.h"
#include "features/auth/providers/login_controller.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/signup_controller.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace sign_in_forms_test {

QJsonObject signInAnswer()
{
    return QJsonObject{{u"accessToken"_s, u"acc"_s}, {u"refreshToken"_s, u"ref"_s}, {u"tenantSlug"_s, u"shop-a"_s},
        {u"permissions"_s, QJsonArray{u"settings.manage"_s}}};
}

QString tr(const char* key)
{
    return Localization::instance().t(QString::fromLatin1(key));
}

class SignInFormsTest : public SessionTest {
protected:
    SignInFormsTest()
    {
        server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"onboardingCompletedAt"_s, u"2026-01-01"_s}}));
    }
    ~SignInFormsTest() override { OnboardingGate::setOwed(std::nullopt); }
};

struct NumberCase {
    const char* phone;
    bool accepted;
};

// The code request needs 11 digits, whatever else the number holds; no request otherwise.
TEST_F(SignInFormsTest, CodeRequestsNeedElevenDigits)
{
    server.on("POST", "/api/auth/login/request-otp", ScriptedResponse::json(QJsonObject{}));
    server.on("POST", "/api/auth/signup/request-otp", ScriptedResponse::json(QJsonObject{}));
    const std::vector<NumberCase> cases{{"0171234567", false}, {"", false}, {"+88 01712", false},
        {"01712345678", true}, {" 01712-345678 ", true}, {"+8801712345678", true}};
    int sent = 0;
    for (const NumberCase& c : cases) {
        LoginController login;
        login.toggleMode();
        login.setProperty("phone", QString::fromUtf8(c.phone));
        run(login.sendLoginOtp());
        SignupController signup;
        signup.setProperty("phone", QString::fromUtf8(c.phone));
        run(signup.sendOtp());
        if (c.accepted) {
            ++sent;
            EXPECT_TRUE(login.codeSent()) << c.phone;
            EXPECT_EQ(signup.step(), SignupController::OtpStep) << c.phone;
            EXPECT_TRUE(login.errorText().isEmpty()) << c.phone;
        } else {
            EXPECT_FALSE(login.codeSent()) << c.phone;
            EXPECT_EQ(login.errorText(), tr("auto.signup_phone_invalid")) << c.phone;
            EXPECT_EQ(signup.step(), SignupController::PhoneStep) << c.phone;
            EXPECT_EQ(signup.errorText(), tr("auto.signup_phone_invalid")) << c.phone;
        }
    }
    EXPECT_EQ(server.count("POST", "/api/auth/login/request-otp"), sent);
    EXPECT_EQ(server.count("POST", "/api/auth/signup/request-otp"), sent);
    // The number goes out trimmed.
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login/request-otp").at(1).json().object().value(u"phone"_s).toString(),
        u"01712-345678"_s);
}

// A code of any length but six is refused before it is sent; six characters (after
// trimming) go out.
TEST_F(SignInFormsTest, CodesNeedSixCharacters)
{
    server.on("POST", "/api/auth/login/request-otp", ScriptedResponse::json(QJsonObject{}));
    server.on("POST", "/api/auth/login/verify-otp", ScriptedResponse::json(signInAnswer()));
    server.on("POST", "/api/auth/signup/request-otp", ScriptedResponse::json(QJsonObject{}));
    server.on("POST", "/api/auth/signup/verify-otp",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"signupToken"_s, u"st-1"_s}}}}));

    SignupController signup;
    signup.setProperty("phone", u"01712345678"_s);
    run(signup.sendOtp());
    for (const QString& code : {u"12345"_s, u"1234567"_s, u" 1234 "_s}) {
        signup.setProperty("code", code);
        run(signup.verifyOtp());
        EXPECT_EQ(signup.errorText(), tr("auto.signup_otp_length")) << code.toStdString();
        EXPECT_EQ(signup.step(), SignupController::OtpStep);
    }
    EXPECT_EQ(server.count("POST", "/api/auth/signup/verify-otp"), 0);
    signup.setProperty("code", u" 123456 "_s);
    run(signup.verifyOtp());
    EXPECT_EQ(signup.step(), SignupController::DetailsStep);
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/signup/verify-otp").at(0).json().object().value(u"otp"_s).toString(),
        u"123456"_s);
    signup.changeNumber(); // back to the number: the code goes with it
    EXPECT_EQ(signup.step(), SignupController::PhoneStep);
    EXPECT_TRUE(signup.property("code").toString().isEmpty());

    LoginController login;
    login.toggleMode();
    login.setProperty("phone", u"01712345678"_s);
    run(login.sendLoginOtp());
    login.setProperty("code", u"12345"_s);
    run(login.verifyLoginOtp(true));
    EXPECT_EQ(login.errorText(), tr("auto.signup_otp_length"));
    EXPECT_FALSE(TokenStore::isLoggedIn());
    login.setProperty("code", u"123456"_s);
    run(login.verifyLoginOtp(true));
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

// Typed on a Bengali keyboard, the number and the codes are the same number and codes:
// they pass the same rules and reach the server in ASCII digits.
TEST_F(SignInFormsTest, NumbersAndCodesTypedInBengaliDigitsGoOutInAsciiDigits)
{
    server.on("POST", "/api/auth/login/request-otp", ScriptedResponse::json(QJsonObject{}));
    server.on("POST", "/api/auth/login/verify-otp", [](const RecordedRequest& r) {
        if (r.json().object().value(u"twoFactorCode"_s).toString().isEmpty())
            return ScriptedResponse::json(QJsonObject{{u"twoFactorRequired"_s, true}});
        return ScriptedResponse::json(signInAnswer());
    });
    server.on("POST", "/api/auth/signup/verify-otp",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"signupToken"_s, u"st-1"_s}}}}));

    LoginController login;
    login.toggleMode();
    login.setProperty("phone", u" ০১৭১২-৩৪৫৬৭৮ "_s);
    run(login.sendLoginOtp());
    EXPECT_TRUE(login.errorText().isEmpty()) << login.errorText().toStdString();
    ASSERT_TRUE(login.codeSent());
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login/request-otp").at(0).json().object().value(u"phone"_s).toString(),
        u"01712-345678"_s);
    login.setProperty("code", u"১২৩৪৫৬"_s);
    run(login.verifyLoginOtp(true));
    ASSERT_TRUE(login.authenticatorStep());
    login.setProperty("authenticatorCode", u"৬৫৪৩২১"_s);
    run(login.verifyLoginOtp(true));
    EXPECT_TRUE(TokenStore::isLoggedIn());
    const QJsonObject sent = server.requestsTo("POST", "/api/auth/login/verify-otp").back().json().object();
    EXPECT_EQ(sent.value(u"phone"_s).toString(), u"01712-345678"_s);
    EXPECT_EQ(sent.value(u"otp"_s).toString(), u"123456"_s);
    EXPECT_EQ(sent.value(u"twoFactorCode"_s).toString(), u"654321"_s);

    SignupController signup;
    signup.setProperty("phone", u"০১৭১২৩৪৫৬৭৮"_s);
    signup.setProperty("code", u"১২৩৪৫৬"_s);
    run(signup.verifyOtp());
    EXPECT_EQ(signup.step(), SignupController::DetailsStep);
    const QJsonObject verified = server.requestsTo("POST", "/api/auth/signup/verify-otp").at(0).json().object();
    EXPECT_EQ(verified.value(u"phone"_s).toString(), u"01712345678"_s);
    EXPECT_EQ(verified.value(u"otp"_s).toString(), u"123456"_s);
}

// The details step: every field, a valid e-mail and a password of 8 with a letter and a digit.
TEST_F(SignInFormsTest, SignupDetailsAreCheckedBeforeRegistering)
{
    struct DetailsCase {
        const char* email;
        const char* password;
        const char* shop;
        const char* error;
    };
    const std::vector<DetailsCase> cases{{"a@b.co", "abcd1234", "", "auto.signup_fill_all_fields"},
        {"not-an-email", "abcd1234", "Karim Store", "auto.signup_email_invalid"},
        {"a@b", "abcd1234", "Karim Store", "auto.signup_email_invalid"},
        {"a@b.co", "abcdefgh", "Karim Store", "auto.signup_password_rule"},
        {"a@b.co", "abc123", "Karim Store", "auto.signup_password_rule"},
        {"a@b.co", "12345678", "Karim Store", "auto.signup_password_rule"}};
    for (const DetailsCase& c : cases) {
        SignupController signup;
        signup.setProperty("fullName", u"Karim"_s);
        signup.setProperty("shopName", QString::fromUtf8(c.shop));
        signup.setProperty("email", QString::fromUtf8(c.email));
        signup.setProperty("password", QString::fromUtf8(c.password));
        run(signup.createCompany(true));
        EXPECT_EQ(signup.errorText(), tr(c.error)) << c.email << " " << c.password;
    }
    EXPECT_TRUE(SignupController::passwordValid(u"abcd1234"_s));
    EXPECT_EQ(server.count("POST", "/api/auth/register"), 0);
}

// The server asks for the authenticator code: the step shows, an empty code is refused
// without a request, the code goes with the second attempt; leaving the step forgets it.
TEST_F(SignInFormsTest, SecondFactorStep)
{
    server.on("POST", "/api/auth/login", [](const RecordedRequest& r) {
        if (r.json().object().value(u"twoFactorCode"_s).toString() == u"654321"_s)
            return ScriptedResponse::json(signInAnswer());
        return ScriptedResponse::json(QJsonObject{{u"twoFactorRequired"_s, true}});
    });
    LoginController login;
    login.setProperty("identifier", u" karim@shop.com "_s);
    login.setProperty("password", u"secret"_s);
    run(login.handleLogin(true));
    EXPECT_TRUE(login.authenticatorStep());
    EXPECT_FALSE(TokenStore::isLoggedIn());

    run(login.handleLogin(true));
    EXPECT_EQ(login.errorText(), tr("auto.enter_authenticator_code"));
    EXPECT_EQ(server.count("POST", "/api/auth/login"), 1);

    login.setProperty("authenticatorCode", u"111111"_s);
    login.leaveTwoFactor();
    EXPECT_FALSE(login.authenticatorStep());
    EXPECT_TRUE(login.property("authenticatorCode").toString().isEmpty());

    run(login.handleLogin(true));
    ASSERT_TRUE(login.authenticatorStep());
    login.setProperty("authenticatorCode", u" 654321 "_s);
    run(login.handleLogin(true));
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login").back().json().object().value(u"twoFactorCode"_s).toString(),
        u"654321"_s);
}

// After a session ends, the login form holds nothing of the last attempt: no password
// (the eye would show it), no code, no second-factor step, the password hidden again.
TEST_F(SignInFormsTest, SignOutLeavesTheLoginFormEmpty)
{
    server.on("POST", "/api/auth/login", ScriptedResponse::json(QJsonObject{{u"twoFactorRequired"_s, true}}));
    LoginController login;
    login.setProperty("identifier", u"karim@shop.com"_s);
    login.setProperty("password", u"secret"_s);
    run(login.handleLogin(true));
    ASSERT_TRUE(login.authenticatorStep());
    login.setProperty("authenticatorCode", u"123456"_s);
    login.togglePasswordHidden();
    ASSERT_FALSE(login.passwordHidden());

    signIn(); // the session of this form (or of any other way in)...
    run(TokenStore::clear()); // ...ends

    EXPECT_TRUE(login.property("password").toString().isEmpty());
    EXPECT_TRUE(login.property("authenticatorCode").toString().isEmpty());
    EXPECT_TRUE(login.property("code").toString().isEmpty());
    EXPECT_FALSE(login.authenticatorStep());
    EXPECT_TRUE(login.passwordHidden());
    EXPECT_EQ(login.property("identifier").toString(), u"karim@shop.com"_s); // not a secret
}

// The saved token makes the root view replace the login screen while the sign-in is
// still being answered: the form is gone, and the steps into the program still run.
TEST_F(SignInFormsTest, FormReplacedDuringTheAnswerStillEntersTheProgram)
{
    ScriptedResponse answer = ScriptedResponse::json(signInAnswer());
    answer.delayMs = 150;
    server.on("POST", "/api/auth/login", answer);
    auto* login = new LoginController;
    login->setProperty("identifier", u"karim@shop.com"_s);
    login->setProperty("password", u"secret"_s);
    // Gone while the answer is on its way (it waits 150 ms).
    QTimer::singleShot(50, [&login] {
        delete login;
        login = nullptr;
    });
    run(login->handleLogin(true));
    EXPECT_EQ(login, nullptr);
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_GE(server.count("GET", "/api/settings"), 1); // the onboarding check ran
}

} // namespace sign_in_forms_test
