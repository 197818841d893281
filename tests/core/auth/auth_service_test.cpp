/*
 * Runs the sign-in, one-time code, signup, logout and onboarding paths against a scripted server
 * and in-memory platform stores. A test scripts the routes it needs, runs one coroutine to its end
 * with run(), then checks three things: the outcome or typed exception, the requests the server
 * recorded, and what TokenStore, SessionProfileStore and the secret store hold afterwards.
 * Scripted answers are mostly successes where a refusal is expected, so the refusal can be traced
 * to the client's own check. SessionHooks and OnboardingGate are process-wide, so the fixture puts
 * them back after each test.
 */
#include "core/network/session_test_env.h"
#include "platform/private_files.h"

#include "core/attachments/attachments_api.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/database/db_encryption.h"
#include "core/l10n/localization.h"
#include "platform/directories.h"
#include "platform/platform.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/sign_in_flow.h"
#include "support/language_scope.h"
#include "support/session_stand_in.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds the body of a successful sign-in. Passing false leaves the permissions key out entirely,
// which is what sends the client to "/api/auth/me" for the profile.
QJsonObject signInAnswer(bool withPermissions = true)
{
    // The user has no e-mail, so the typed identifier has to stand in for it. The companies array
    // mixes one object with a bare 5; the password test expects a count of 1, so the entry that is
    // not an object must be dropped.
    QJsonObject o{{u"accessToken"_s, u"acc"_s}, {u"refreshToken"_s, u"ref"_s}, {u"tenantSlug"_s, u"shop-a"_s},
        {u"user"_s, QJsonObject{{u"id"_s, u"u1"_s}, {u"name"_s, u"Karim"_s}}},
        {u"companies"_s, QJsonArray{QJsonObject{{u"tenantId"_s, u"t1"_s}}, 5}}};
    if (withPermissions)
        o.insert(u"permissions"_s, QJsonArray{u"settings.manage"_s});
    return QJsonObject{{u"data"_s, o}};
}

// Adds the clean-up of the process-wide sign-in state to SessionTest. Tests that install hooks or
// make onboarding owed should use this fixture, or that state reaches the next test.
class AuthServiceTest : public SessionTest {
protected:
    // A derived destructor runs before the base one, so the hooks are gone before SessionTest
    // takes its own environment down.
    ~AuthServiceTest() override
    {
        // Some tests install lambdas that hold references to their own locals (calls, resets,
        // bound). Those locals end with the test body, so a hook left here would refer to dead
        // variables when a later test fired it.
        SessionHooks::instance() = SessionHooks();
        OnboardingGate::setOwed(std::nullopt);
    }
};

TEST_F(AuthServiceTest, PasswordSignInStoresSessionTrimmedIdentifierPasswordAsTyped)
{
    server.on("POST", "/api/auth/login", ScriptedResponse::json(signInAnswer()));

    // The empty third argument is the two-factor code; an empty one must leave the field out of
    // the request rather than send an empty string.
    auto out = run(AuthService::login(u"  Karim@Shop.com "_s, u" secret "_s, u""_s));

    ASSERT_TRUE(out.ok());
    const auto body = server.requestsTo("POST", "/api/auth/login").at(0).json().object();
    // Outer spaces go, but the capitals stay: the identifier is trimmed and not lowercased.
    EXPECT_EQ(body.value(u"email"_s).toString(), u"Karim@Shop.com"_s);
    // Spaces can be part of a password, so trimming it like the identifier would lock such a user
    // out.
    EXPECT_EQ(body.value(u"password"_s).toString(), u" secret "_s);
    EXPECT_FALSE(body.contains(u"twoFactorCode"_s));
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(TokenStore::userName(), u"Karim"_s);
    EXPECT_EQ(TokenStore::userEmail(), u"Karim@Shop.com"_s); // fallback: what was typed
    EXPECT_EQ(TokenStore::companies().size(), 1);
    EXPECT_TRUE(SessionProfileStore::current().permissions.contains(u"settings.manage"_s));
    EXPECT_EQ(platform.secrets->peek(u"refresh_token"_s), u"ref"_s);
}

// A credential store that cannot keep what is written (no keyring, or a locked one
// that still answers reads with "not found"): the sign-in is refused with the plain
// text that names what is missing, and no token, profile or tenant is kept anywhere.
TEST_F(AuthServiceTest, SignInWithoutAWorkingCredentialStoreSaysWhatIsMissingAndKeepsNothing)
{
    // Both routes would answer with a full session, so a failed attempt below can come only from
    // the credential store.
    server.on("POST", "/api/auth/login", ScriptedResponse::json(signInAnswer()));
    server.on("POST", "/api/auth/login/verify-otp", ScriptedResponse::json(signInAnswer()));
    platform.secrets->failWrites = true;
    const QString expected = Localization::instance().t(u"auth_keyring.missing"_s);
    // Guards the comparisons below: if the lookup handed back the key itself, a missing
    // translation could match on both sides and go unnoticed.
    ASSERT_NE(expected, u"auth_keyring.missing"_s);

    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // two closures have different types and the braced list could not be deduced.
    for (auto* attempt : {+[] { return AuthService::login(u"karim@shop.com"_s, u"secret"_s); },
             +[] { return AuthService::loginWithOtp(u"01712345678"_s, u"123456"_s); }}) {
        auto out = run(attempt());
        ASSERT_TRUE(out.errorAs<AuthException>());
        EXPECT_EQ(QString::fromUtf8(out.errorAs<AuthException>()->what()), expected);
        EXPECT_FALSE(TokenStore::isLoggedIn());
        EXPECT_FALSE(TokenStore::accessToken());
        EXPECT_FALSE(TokenStore::tenantSlug());
    }
    // Counts every entry, so a leftover probe value would fail here as well as a token.
    EXPECT_EQ(platform.secrets->size(), 0);
    // Checked before the credentials leave: the server never opened a session.
    EXPECT_TRUE(server.requestsTo("POST", "/api/auth/login").empty());
    EXPECT_TRUE(server.requestsTo("POST", "/api/auth/login/verify-otp").empty());
    // Looks for the access token's text in the string preferences, in case a refused secret was
    // written there in the clear instead.
    for (const QString& key : platform.preferences->keys())
        EXPECT_FALSE(platform.preferences->getString(key).value_or(QString()).contains(u"acc"_s)) << key.toStdString();

    platform.secrets->failWrites = false; // the keyring installed and unlocked
    // The same process signs in once writes work again, so the earlier refusal must not be
    // remembered.
    ASSERT_TRUE(run(AuthService::login(u"karim@shop.com"_s, u"secret"_s)).ok());
    EXPECT_EQ(platform.secrets->peek(u"access_token"_s), u"acc"_s);
    // The value written to test the store has to be removed again after a successful sign-in.
    EXPECT_FALSE(platform.secrets->peek(QString::fromLatin1(AuthService::storageCheckKey)));
}

// The store works when the sign-in starts and fails while the server answers (a keyring
// locked meanwhile): the session the server opened is logged out again with its own
// token, nothing is kept, and the user reads the same plain message.
TEST_F(AuthServiceTest, StoreLostWhileTheServerAnswersLogsTheIssuedSessionOut)
{
    SessionStandIn standIn(server);
    standIn.addUser({u"u1"_s, u"karim@shop.com"_s, u"secret"_s, u"Karim"_s, u"shop-a"_s, u"Shop A"_s, u"Owner"_s,
        u"মালিক"_s, {u"settings.manage"_s}});
    // The middleware copies this plain pointer; the object stays owned by platform.secrets, which
    // must not be replaced while the server can still call the middleware.
    MemorySecureStorage* secrets = platform.secrets.get();
    server.setMiddleware([secrets](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        // The route runs first, so the session is already open on the server when writes begin to
        // fail. Failing them earlier would trip the check made before the request, which is the
        // case tested above.
        ScriptedResponse answer = next();
        if (r.path == "/api/auth/login")
            secrets->failWrites = true; // before the answer goes out
        return answer;
    });

    auto out = run(AuthService::login(u"karim@shop.com"_s, u"secret"_s));

    ASSERT_TRUE(out.errorAs<AuthException>());
    EXPECT_EQ(out.errorAs<AuthException>()->message(), Localization::instance().t(u"auth_keyring.missing"_s));
    // One request shows that the first check passed and the credentials did leave, so the failure
    // came while storing the answer.
    ASSERT_EQ(server.requestsTo("POST", "/api/auth/login").size(), 1u);
    const auto logouts = server.requestsTo("POST", "/api/auth/logout");
    // Stops the test here if no logout was sent, since the next check reads the first entry.
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_TRUE(logouts.at(0).header("authorization").startsWith(u"Bearer "_s));
    EXPECT_EQ(standIn.liveTokens(), 0); // the issued access token is dead on the server
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_FALSE(TokenStore::accessToken());
    EXPECT_FALSE(TokenStore::tenantSlug());
    EXPECT_EQ(platform.secrets->size(), 0);
    EXPECT_TRUE(SessionProfileStore::current().permissions.isEmpty());
}

// The store keeps the probe but refuses what the session needs (the database key, or
// a token): the sign-in ends on the sign-in page with the plain message, the issued
// session is logged out, and nothing of it is kept. Otherwise the shell would open over
// a database that cannot open.
TEST_F(AuthServiceTest, StoreThatRefusesTheDatabaseKeyOrATokenKeepsNoSession)
{
    SessionStandIn standIn(server);
    standIn.addUser({u"u1"_s, u"karim@shop.com"_s, u"secret"_s, u"Karim"_s, u"shop-a"_s, u"Shop A"_s, u"Owner"_s,
        u"মালিক"_s, {u"settings.manage"_s}});
    // Each round refuses one more essential secret: the database key, the access token, then the
    // refresh token. The rounds share one store and one server, so each relies on the one before
    // having left nothing behind.
    for (const QString& refused : {QString::fromLatin1(DbEncryption::keyName), TokenStore::accessKey,
             TokenStore::refreshKey}) {
        // Assigning replaces the earlier set, so exactly one key is refused per round and the
        // probe write still succeeds.
        platform.secrets->failWritesOf = {refused};
        // The server's record grows over the rounds, so the logout is measured as a difference: 0
        // to 1, 1 to 2, then 2 to 3.
        const size_t logoutsBefore = server.requestsTo("POST", "/api/auth/logout").size();

        auto out = run(AuthService::login(u"karim@shop.com"_s, u"secret"_s));

        ASSERT_TRUE(out.errorAs<AuthException>()) << qPrintable(refused);
        EXPECT_EQ(out.errorAs<AuthException>()->message(), Localization::instance().t(u"auth_keyring.missing"_s));
        EXPECT_EQ(server.requestsTo("POST", "/api/auth/logout").size(), logoutsBefore + 1) << qPrintable(refused);
        EXPECT_EQ(standIn.liveTokens(), 0) << qPrintable(refused);
        EXPECT_FALSE(TokenStore::isLoggedIn());
        EXPECT_FALSE(TokenStore::tenantSlug());
        // Both tokens are checked in every round, because a token accepted before the refused
        // write must be taken back too.
        EXPECT_FALSE(platform.secrets->peek(TokenStore::accessKey));
        EXPECT_FALSE(platform.secrets->peek(TokenStore::refreshKey));
        EXPECT_TRUE(SessionProfileStore::current().permissions.isEmpty());
    }
    platform.secrets->failWritesOf.clear();
    ASSERT_TRUE(run(AuthService::login(u"karim@shop.com"_s, u"secret"_s)).ok());
    EXPECT_TRUE(platform.secrets->peek(QString::fromLatin1(DbEncryption::keyName))); // the key is there first
}

// No code is sent by SMS for a sign-in or signup that the store could not keep.
TEST_F(AuthServiceTest, CodesAreNotSentWithoutAWorkingCredentialStore)
{
    // One body serves all three routes; the signupToken in it matters to the verify step. With
    // good answers ready, an empty request list shows the client stopped by itself.
    for (const char* path : {"/api/auth/login/request-otp", "/api/auth/signup/request-otp", "/api/auth/signup/verify-otp"})
        server.on("POST", path, ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"signupToken"_s, u"st"_s}}}}));
    platform.secrets->failWrites = true;
    const QString expected = Localization::instance().t(u"auth_keyring.missing"_s);
    auto login = run(AuthService::requestLoginOtp(u"01712345678"_s));
    auto signup = run(AuthService::requestSignupOtp(u"01712345678"_s));
    auto verify = run(AuthService::verifySignupOtp(u"01712345678"_s, u"123456"_s));
    for (const auto& e : {login.errorAs<AuthException>(), signup.errorAs<AuthException>(), verify.errorAs<AuthException>()}) {
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), expected);
    }
    for (const char* path : {"/api/auth/login/request-otp", "/api/auth/signup/request-otp", "/api/auth/signup/verify-otp"})
        EXPECT_TRUE(server.requestsTo("POST", path).empty()) << path;
    platform.secrets->failWrites = false;
    EXPECT_TRUE(run(AuthService::requestLoginOtp(u"01712345678"_s)).ok());
    // The count covers the whole test, so 1 also confirms that the refused attempt above sent
    // nothing.
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login/request-otp").size(), 1u);
}

// Signup creates the company only when the store can keep the session that follows.
TEST_F(AuthServiceTest, SignupWithoutAWorkingCredentialStoreCreatesNoCompany)
{
    // The server would accept the registration, so the empty request list at the end is due to the
    // store check and not to a failed call.
    server.on("POST", "/api/auth/register", ScriptedResponse::json(201, QJsonObject{}));
    platform.secrets->failWrites = true;
    auto out = run(AuthService::registerCompany(u"k@shop.com"_s, u"Karim"_s, u"pass 1234"_s, u"st-1"_s, u"Shop"_s));
    ASSERT_TRUE(out.errorAs<AuthException>());
    EXPECT_EQ(out.errorAs<AuthException>()->message(), Localization::instance().t(u"auth_keyring.missing"_s));
    EXPECT_TRUE(server.requestsTo("POST", "/api/auth/register").empty());
}

TEST_F(AuthServiceTest, TwoFactorThenCodeSignsIn)
{
    // The handler picks its answer from the request: without the code "123456" it replies with
    // twoFactorRequired and no tokens, with it the full session. The same login call therefore
    // serves both steps.
    server.on("POST", "/api/auth/login", [](const RecordedRequest& r) {
        if (r.json().object().value(u"twoFactorCode"_s).toString() == u"123456"_s)
            return ScriptedResponse::json(signInAnswer());
        return ScriptedResponse::json(QJsonObject{{u"twoFactorRequired"_s, true}});
    });

    auto first = run(AuthService::login(u"a@b.co"_s, u"pw"_s));
    // The request for a code arrives as its own exception type, so a caller can tell it from a
    // wrong password.
    EXPECT_TRUE(first.errorAs<TwoFactorRequiredException>());
    EXPECT_FALSE(TokenStore::isLoggedIn());

    EXPECT_TRUE(run(AuthService::login(u"a@b.co"_s, u"pw"_s, u"123456"_s)).ok());
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

TEST_F(AuthServiceTest, OtpSignInWithoutPermissionsFetchesProfile)
{
    server.on("POST", "/api/auth/login/request-otp", ScriptedResponse::json(QJsonObject{}));
    server.on("POST", "/api/auth/login/verify-otp", ScriptedResponse::json(signInAnswer(false)));
    // The profile stands at the top level here, not under "data" as in the sign-in answer.
    server.on("GET", "/api/auth/me", ScriptedResponse::json(QJsonObject{{u"permissions"_s, QJsonArray{u"x.y.z"_s}}}));

    EXPECT_TRUE(run(AuthService::requestLoginOtp(u" 01712-345678 "_s)).ok());
    // Only the outer spaces are removed; the hyphen inside the number is sent as typed.
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login/request-otp").at(0).json().object().value(u"phone"_s).toString(),
        u"01712-345678"_s);
    ASSERT_TRUE(run(AuthService::loginWithOtp(u"01712345678"_s, u" 654321 "_s)).ok());
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login/verify-otp").at(0).json().object().value(u"otp"_s).toString(),
        u"654321"_s);
    EXPECT_FALSE(TokenStore::userEmail()); // no e-mail typed, none sent back
    EXPECT_TRUE(SessionProfileStore::current().permissions.contains(u"x.y.z"_s));
}

// A session that ended without a sign-out (the client signs out when the session cannot
// be renewed) leaves its user's grant behind. The next user's sign-in, whose answer holds
// no grant, never works under it, also when "/auth/me" fails.
TEST_F(AuthServiceTest, SignInWithoutPermissionsNeverKeepsTheEndedSessionsGrant)
{
    server.on("POST", "/api/auth/login", ScriptedResponse::json(signInAnswer()));
    ASSERT_TRUE(run(AuthService::login(u"owner@shop.com"_s, u"pw"_s)).ok());
    // The test proves something only if the first user really held the grant, so this is asserted
    // before the session ends.
    ASSERT_TRUE(SessionProfileStore::current().permissions.contains(u"settings.manage"_s));
    // Drops the tokens without going through logout, which is how a session that could not be
    // renewed ends.
    run(TokenStore::clear());

    // Takes the inner object out, changes the user to u2 and wraps it in "data" again below,
    // giving another user's answer without permissions.
    QJsonObject cashier = signInAnswer(false).value(u"data"_s).toObject();
    cashier.insert(u"user"_s, QJsonObject{{u"id"_s, u"u2"_s}, {u"name"_s, u"Rahim"_s}});
    server.on("POST", "/api/auth/login", ScriptedResponse::json(QJsonObject{{u"data"_s, cashier}}));
    server.on("GET", "/api/auth/me", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"busy"_s}}));
    ASSERT_TRUE(run(AuthService::login(u"cashier@shop.com"_s, u"pw"_s)).ok());
    // The owner's answer held permissions and needed no fetch, so the single call is the
    // cashier's, and the 500 was not retried.
    EXPECT_EQ(server.count("GET", "/api/auth/me"), 1);
    EXPECT_FALSE(SessionProfileStore::current().permissions.contains(u"settings.manage"_s));
    // Also holds when no user id is stored at all, since an empty optional differs from "u1".
    EXPECT_NE(SessionProfileStore::current().userId, std::optional<QString>(u"u1"_s));
}

// One refused or unusable login answer and the text the user should read. The body is raw text, so
// a case can hold any JSON.
struct LoginFailure {
    const char* name;
    int status;
    std::string body;
    QString expectedKey; // translation key, or the literal text when it has no dot
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of LoginFailure;
// without it a failure would print the struct as raw bytes.
void PrintTo(const LoginFailure& c, std::ostream* os)
{
    *os << c.name;
}

class LoginFailureText : public AuthServiceTest, public ::testing::WithParamInterface<LoginFailure> { };

TEST_P(LoginFailureText, FollowsSignInRule)
{
    const auto& c = GetParam();
    LanguageScope en(u"en"_s); // the server's words as they are (a Bengali page: below)
    signIn(); // a wrong password must not sign the earlier session out
    server.on("POST", "/api/auth/login", ScriptedResponse::text(c.status, c.body, "application/json"));
    auto err = run(AuthService::login(u"a@b.co"_s, u"x"_s)).errorAs<AuthException>();
    ASSERT_TRUE(err);
    // The dot decides: "Wrong password" has none and is compared as it is, while
    // "auto.login_failed_with_status" is looked up with status 401 filled in. A literal text
    // containing a dot would wrongly be taken for a key.
    const QString expected = c.expectedKey.contains(u'.')
        ? Localization::instance().t(c.expectedKey, {{u"status"_s, QString::number(c.status)}})
        : c.expectedKey;
    EXPECT_EQ(err->message(), expected);
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

// The third case is a 200 with an access token but no refresh token, which must count as a
// failure. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, LoginFailureText,
    ::testing::Values(LoginFailure{"serverMessage", 401, R"({"message":"Wrong password"})", u"Wrong password"_s},
        LoginFailure{"errorOnlyIsNotRead", 401, R"({"error":"bad"})", u"auto.login_failed_with_status"_s},
        LoginFailure{"noTokens", 200, R"({"data":{"accessToken":"a"}})", u"auto.invalid_login_response"_s}),
    [](const auto& info) { return std::string(info.param.name); });

// On a Bengali page the server's English words of a failed sign-in or signup step are
// the detail line under the program's own text (with the status in Bengali digits);
// Bengali words of the server and an English page show them as they are.
TEST_F(AuthServiceTest, SignInFailuresSpeakThePagesLanguage)
{
    auto& l10n = Localization::instance();
    const struct {
        const char* lang;
        const char* message;
        // True when the server's words belong under the program's own text, false when they are
        // the whole message.
        bool detail;
    } cases[] = {{"bn", "Invalid credentials", true}, {"bn", "ভুল পাসওয়ার্ড", false}, {"en", "Invalid credentials", false}};
    for (const auto& c : cases) {
        // Lives for one round, so the expected texts below must be looked up inside the loop while
        // this language is in force.
        LanguageScope scope(QString::fromLatin1(c.lang));
        const QString words = QString::fromUtf8(c.message);
        server.on("POST", "/api/auth/login", ScriptedResponse::json(401, QJsonObject{{u"message"_s, words}}));
        server.on("POST", "/api/auth/signup/verify-otp", ScriptedResponse::json(400, QJsonObject{{u"message"_s, words}}));
        auto login = run(AuthService::login(u"a@b.co"_s, u"x"_s)).errorAs<AuthException>();
        auto verify = run(AuthService::verifySignupOtp(u"01712345678"_s, u"111111"_s)).errorAs<AuthException>();
        ASSERT_TRUE(login && verify) << c.lang;
        // The digits are 401 in Bengali. The text is built in every round but compared only when
        // detail is true, which is the English answer on the Bengali page.
        const QString failed = l10n.t(u"auto.login_failed_with_status"_s, {{u"status"_s, u"৪০১"_s}});
        EXPECT_EQ(login->message(),
            c.detail ? l10n.t(u"auto.server_said_detail"_s, {{u"message"_s, failed}, {u"detail"_s, words}}) : words)
            << c.lang;
        // The verify step has its own text and, unlike the login one, shows no status, though the
        // server answered 400.
        EXPECT_EQ(verify->message(),
            c.detail ? l10n.t(u"auto.server_said_detail"_s,
                           {{u"message"_s, l10n.t(u"auto.otp_verify_failed"_s)}, {u"detail"_s, words}})
                     : words)
            << c.lang;
    }
}

TEST_F(AuthServiceTest, SignupMessagesAndRegistration)
{
    LanguageScope en(u"en"_s);
    // The answers are given in turn: the first call gets the 400, the second the token. The 400
    // carries its message as an array, whose text must still reach the user.
    server.on("POST", "/api/auth/signup/verify-otp",
        std::vector{ScriptedResponse::json(400, QJsonObject{{u"message"_s, QJsonArray{u"otp expired"_s}}}),
            ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"signupToken"_s, u"st-1"_s}}}})});
    server.on("POST", "/api/auth/register", ScriptedResponse::json(201, QJsonObject{}));
    server.on("POST", "/api/auth/login", ScriptedResponse::json(signInAnswer()));

    auto err = run(AuthService::verifySignupOtp(u"01712345678"_s, u"111111"_s)).errorAs<AuthException>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message(), u"otp expired"_s);
    auto token = run(AuthService::verifySignupOtp(u"01712345678"_s, u"111111"_s));
    ASSERT_TRUE(token.ok());
    EXPECT_EQ(*token.value, u"st-1"_s);

    // No login is called here, yet the session below exists: registerCompany signs the new user in
    // itself with the password just given.
    ASSERT_TRUE(run(AuthService::registerCompany(u" k@shop.com "_s, u" Karim "_s, u"pass 1234"_s, u"st-1"_s,
                        u"Green Leaf Traders & Co."_s))
                    .ok());
    const auto body = server.requestsTo("POST", "/api/auth/register").at(0).json().object();
    // Only the start is compared, because the ending depends on the time of the call; the exact
    // form is checked in the SlugifyTenant test.
    EXPECT_TRUE(body.value(u"tenantSlug"_s).toString().startsWith(u"green-leaf-traders-co-"_s));
    EXPECT_EQ(body.value(u"fullName"_s).toString(), u"Karim"_s);
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/login").at(0).json().object().value(u"password"_s).toString(),
        u"pass 1234"_s);
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

TEST(SlugifyTenant, Names)
{
    const qint64 at = 1734567890123;
    // In base 36 this number is "m4ukxpsb", and mid(4) keeps "xpsb". The tail changes fastest, so
    // it separates two shops of the same name, but it repeats every 1679616 steps (36 to the power
    // of 4).
    const QString suffix = QString::number(at, 36).mid(4);
    EXPECT_EQ(QString::number(at, 36).size(), 8);
    // Each run of spaces and signs becomes one hyphen and the final dot leaves none, giving
    // "green-leaf-traders-co-xpsb".
    EXPECT_EQ(AuthService::slugifyTenant(u"Green Leaf Traders & Co."_s, at), u"green-leaf-traders-co-"_s + suffix);
    // Nothing usable is left of this name, so "shop" takes its place and the slug does not start
    // with a hyphen.
    EXPECT_EQ(AuthService::slugifyTenant(u"&&& ***"_s, at), u"shop-"_s + suffix);
    // The name part is cut at 30 characters before the hyphen and suffix are added, so the result
    // has 35.
    EXPECT_EQ(AuthService::slugifyTenant(QString(40, u'a'), at), QString(30, u'a') + u'-' + suffix);
}

TEST_F(AuthServiceTest, LogoutCleansUpEvenWhenServerFails)
{
    signIn();
    int resets = 0;
    // Counts the resets by reference and expects no scope key, since nobody is signed in after a
    // logout. The co_return is needed to make the body a coroutine.
    SessionHooks::instance().resetForLogin = [&resets](std::optional<QString> key) -> QCoro::Task<> {
        EXPECT_FALSE(key.has_value());
        ++resets;
        co_return;
    };
    server.on("POST", "/api/auth/logout", ScriptedResponse::json(500, QJsonObject{}));

    EXPECT_TRUE(run(AuthService::logout(true)).ok());
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_EQ(resets, 1);
    // The request still carries the session's token, so it must be taken before the local tokens
    // are wiped.
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/logout").at(0).header("authorization"), u"Bearer acc-1"_s);
    signIn();
    EXPECT_TRUE(run(AuthService::logout(false)).ok());
    // Still 1 after the second logout: passing false signs out without running the reset hook.
    EXPECT_EQ(resets, 1);
}

// A document opened during the session (an employee's papers, say) leaves no copy for
// whoever signs in next.
TEST_F(AuthServiceTest, LogoutSweepsDownloadedAttachmentCopies)
{
    signIn();
    // The path is built with the app's own folder and naming functions, so the file lies exactly
    // where a real download would.
    const QString copy = QDir(PrivateFiles::folder(u"attachments"_s)).filePath(AttachmentsApi::localCopyName(u"7"_s, u"nid.pdf"_s));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pdf");
    // Closed before the logout, since some platforms refuse to delete a file that is still open.
    f.close();
    // Uses false on purpose of scope: the copies must go even when the reset hook is not run.
    EXPECT_TRUE(run(AuthService::logout(false)).ok());
    EXPECT_FALSE(QFile::exists(copy));
}

// Signing in again must never silently lose unsent sales: the same company keeps them.
TEST_F(AuthServiceTest, EnterAppClaimsSameScopeResetsAnother)
{
    QStringList calls;
    auto& hooks = SessionHooks::instance();
    // The scope that the local data belongs to. It stays at shop-a for the whole test, because the
    // claim and reset hooks here only record their calls.
    QString bound = u"srv-shop-a"_s;
    // Reads the tenant at the time of the call, so each signIn() below changes the key, for
    // example to "srv-shop-b".
    hooks.currentScopeKey = [] { return u"srv-"_s + TokenStore::tenantSlug().value_or(QString()); };
    hooks.boundScopeKey = [&bound]() -> QCoro::Task<std::optional<QString>> { co_return bound; };
    hooks.claimScope = [&calls](QString key) -> QCoro::Task<> {
        calls << u"claim:"_s + key;
        co_return;
    };
    hooks.resetForLogin = [&calls](std::optional<QString> key) -> QCoro::Task<> {
        calls << u"reset:"_s + key.value_or(u"-"_s);
        co_return;
    };
    hooks.syncNow = [&calls](bool force) -> QCoro::Task<> {
        calls << (force ? u"sync:force"_s : u"sync"_s);
        co_return;
    };
    // The settings sit under "data" twice, and a null onboardingCompletedAt means that onboarding
    // is still to be done.
    server.on("GET", "/api/settings",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, QJsonObject{{u"onboardingCompletedAt"_s, QJsonValue::Null}}}}}}));

    signIn(u"a"_s, u"r"_s, u"shop-a"_s);
    // The onboarding check looks at the stored profile, so settings.manage has to be saved before
    // enterApp runs.
    run(SessionProfileStore::save(*SessionProfile::fromAuthBody(QJsonObject{{u"permissions"_s, QJsonArray{u"settings.manage"_s}}})));
    ASSERT_TRUE(run(SignInFlow::enterApp(u"01712345678"_s)).ok());
    // The current key is now "srv-shop-b" while the data is bound to "srv-shop-a", so this entry
    // must reset where the first one claimed.
    signIn(u"a"_s, u"r"_s, u"shop-b"_s);
    ASSERT_TRUE(run(SignInFlow::enterApp(std::nullopt)).ok());

    // The order matters as much as the calls: the scope is settled before each forced sync, so a
    // sync cannot run over another company's data.
    EXPECT_EQ(calls, (QStringList{u"claim:srv-shop-a"_s, u"sync:force"_s, u"reset:srv-shop-b"_s, u"sync:force"_s}));
    ASSERT_TRUE(OnboardingGate::owed());
    EXPECT_EQ(OnboardingGate::owed()->tenant, u"shop-b"_s);
    EXPECT_TRUE(OnboardingGate::instance().owedForCurrentTenant());
    signIn(u"a"_s, u"r"_s, u"shop-c"_s);
    EXPECT_FALSE(OnboardingGate::instance().owedForCurrentTenant()); // another tenant: the shell
}

TEST_F(AuthServiceTest, OnboardingNotOwedWithoutSettingsPermission)
{
    // This answer would make onboarding owed if it were read, so the result below depends on the
    // permission check alone.
    server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"onboardingCompletedAt"_s, QJsonValue::Null}}));
    signIn();
    run(OnboardingGate::checkAfterAuth(std::nullopt)); // profile never fetched
    EXPECT_FALSE(OnboardingGate::owed());
    run(SessionProfileStore::save(*SessionProfile::fromAuthBody(QJsonObject{{u"permissions"_s, QJsonArray{u"sales.view"_s}}})));
    run(OnboardingGate::checkAfterAuth(std::nullopt));
    EXPECT_FALSE(OnboardingGate::owed());
    // Neither check asked the server: without settings.manage, or without a profile, the question
    // is settled locally.
    EXPECT_EQ(server.count("GET", "/api/settings"), 0);
}

} // namespace
