#include "core/auth/auth_service.h"

#include "core/access/session_profile_store.h"
#include "core/attachments/attachments_api.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/database/database_error.h"
#include "core/database/db_encryption.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

QJsonObject envelope(const ApiResponse& r)
{
    return ApiClient::answerOf(r.body).toObject();
}

std::optional<QString> textMember(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

bool connectionFailure(const ApiError& e)
{
    return e.kind() == ApiError::Kind::ConnectionTimeout || e.kind() == ApiError::Kind::ConnectionError;
}

// The tokens and the database key live in the credential store alone: without one that
// keeps them the session could not last and the local data could not be encrypted.
// Checked before the credentials leave, so that no session is opened for nothing.
QCoro::Task<> requireCredentialStore()
{
    if (!co_await AuthService::secureStorageKeepsSecrets())
        throw AuthException(tr(u"auth_keyring.missing"_s));
}

// Ends on the server a session whose tokens could not be kept (the store failed while
// the server answered), so it does not stay open there; nothing is kept here either way.
QCoro::Task<> logoutUnkeptSession(QString accessToken)
{
    ApiRequest request;
    request.method = "POST";
    request.path = u"/auth/logout"_s;
    request.headers.append({QByteArrayLiteral("Authorization"), "Bearer " + accessToken.toUtf8()});
    request.retried = true; // no refresh: there is no session here to renew
    try {
        co_await ApiClient::instance().send(request);
    } catch (const std::exception&) {
        // Best effort: offline, the server forgets the tokens when they expire.
    }
}
} // namespace

QString AuthService::loginMessage(const ApiError& error)
{
    const auto status = error.status();
    const QString failed = tr(u"auto.login_failed_with_status"_s,
        {{u"status"_s, status ? Fmt::localiseDigits(QString::number(*status)) : u"—"_s}});
    const QJsonValue body = error.body();
    if (body.isObject()) {
        const QJsonValue m = body.toObject().value(u"message"_s);
        if (m.isString() && !m.toString().isEmpty())
            return error.pageWords(m.toString(), failed);
    }
    if (connectionFailure(error))
        return tr(u"auto.server_connection_failed"_s);
    return failed;
}

QString AuthService::signupMessage(const ApiError& error, const QString& fallback)
{
    if (error.inner())
        return QString::fromUtf8(error.inner()->what());
    const QString server = error.serverMessage();
    if (!server.isEmpty())
        return error.pageWords(server, fallback);
    if (connectionFailure(error))
        return tr(u"auto.server_connection_failed"_s);
    return fallback;
}

QString AuthService::slugifyTenant(const QString& name, qint64 nowMs)
{
    static const QRegularExpression others(u"[^a-z0-9]+"_s);
    QString slug = name.toLower();
    slug.replace(others, u"-"_s);
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    const QString suffix = QString::number(nowMs, 36).mid(4);
    if (slug.isEmpty())
        return u"shop-"_s + suffix;
    return slug.left(30) + u'-' + suffix;
}

QString AuthService::slugifyTenant(const QString& name)
{
    return slugifyTenant(name, Platform::clock().nowMs());
}

QCoro::Task<bool> AuthService::secureStorageKeepsSecrets()
{
    // A store that reads may still refuse writes (a keyring whose collection is locked
    // or missing answers reads with "not found"): only a write tells.
    auto& storage = Platform::secureStorage();
    const QString key = QString::fromLatin1(storageCheckKey);
    const QString value = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const bool kept = co_await storage.write(key, value);
    if (kept)
        co_await storage.remove(key);
    co_return kept;
}

QCoro::Task<> AuthService::persistSession(QJsonObject answer, QString fallbackEmail)
{
    const auto access = textMember(answer, u"accessToken"_s);
    const auto refresh = textMember(answer, u"refreshToken"_s);
    if (!access || !refresh)
        throw AuthException(tr(u"auto.invalid_login_response"_s));

    const QJsonObject user = answer.value(u"user"_s).toObject();
    std::optional<QString> userName = textMember(user, u"fullName"_s);
    if (!userName)
        userName = textMember(user, u"name"_s);
    std::optional<QString> email = textMember(user, u"email"_s);
    if (!email && !fallbackEmail.isEmpty())
        email = fallbackEmail;
    const std::optional<QString> tenant = textMember(answer, u"tenantSlug"_s);
    const QString accessToken = *access;
    const QString refreshToken = *refresh;

    // Checked again now that the server has answered: a keyring locked or stopped
    // meanwhile would lose the tokens. Nothing is kept elsewhere; the user is told what
    // is missing.
    // The database key too, before the session is entered: once it is, the sign-in page
    // is gone, and a database that cannot open would leave the user in an empty shell.
    bool kept = co_await secureStorageKeepsSecrets();
    if (kept) {
        try {
            co_await DbEncryption::keyOrCreate();
            co_await TokenStore::save(accessToken, email, userName, refreshToken, tenant);
        } catch (const DatabaseError&) {
            kept = false;
        } catch (const SecretNotKept&) {
            kept = false;
        }
    }
    if (!kept) {
        co_await logoutUnkeptSession(accessToken);
        throw AuthException(tr(u"auth_keyring.missing"_s));
    }

    QList<QJsonObject> companies;
    for (const auto& c : answer.value(u"companies"_s).toArray())
        if (c.isObject())
            companies << c.toObject();
    co_await TokenStore::saveCompanies(companies);

    if (const auto profile = SessionProfile::fromAuthBody(answer)) {
        co_await SessionProfileStore::save(*profile);
    } else {
        // A session that ended without a sign-out (one that could not be renewed) left
        // its user's grant in force. Until the server tells this user's, the sign-in
        // stands where a sign-out leaves it, never under the other user's grant.
        co_await SessionProfileStore::clear();
        co_await SessionProfileStore::refresh();
    }
}

QCoro::Task<> AuthService::signInWith(QString path, QJsonObject body, QString fallbackEmail, bool passwordRule,
    QString fallbackKey)
{
    co_await requireCredentialStore();
    std::optional<ApiResponse> response;
    std::optional<QString> failure;
    try {
        response = co_await ApiClient::instance().postData(path, body);
    } catch (const ApiError& e) {
        failure = passwordRule ? loginMessage(e) : signupMessage(e, tr(fallbackKey));
    }
    if (failure)
        throw AuthException(*failure);
    const QJsonObject answer = envelope(*response);
    if (answer.value(u"twoFactorRequired"_s).toBool(false))
        throw TwoFactorRequiredException();
    co_await persistSession(answer, fallbackEmail);
}

QCoro::Task<> AuthService::login(QString identifier, QString password, std::optional<QString> twoFactorCode)
{
    const QString trimmed = identifier.trimmed();
    QJsonObject body{{u"email"_s, trimmed}, {u"password"_s, password}};
    if (twoFactorCode && !twoFactorCode->isEmpty())
        body.insert(u"twoFactorCode"_s, *twoFactorCode);
    const QString path = u"/auth/login"_s;
    const QString noFallback;
    co_await signInWith(path, body, trimmed, true, noFallback);
}

QCoro::Task<> AuthService::loginWithOtp(QString phone, QString otp, std::optional<QString> twoFactorCode)
{
    QJsonObject body{{u"phone"_s, phone.trimmed()}, {u"otp"_s, otp.trimmed()}};
    if (twoFactorCode && !twoFactorCode->isEmpty())
        body.insert(u"twoFactorCode"_s, *twoFactorCode);
    const QString path = u"/auth/login/verify-otp"_s;
    const QString noEmail;
    const QString fallback = u"auto.otp_login_failed"_s;
    co_await signInWith(path, body, noEmail, false, fallback);
}

static QCoro::Task<ApiResponse> postOrExplain(QString path, QJsonObject body, QString fallbackKey)
{
    std::optional<QString> failure;
    try {
        co_return co_await ApiClient::instance().postData(path, body);
    } catch (const ApiError& e) {
        failure = AuthService::signupMessage(e, Localization::instance().t(fallbackKey));
    }
    throw AuthException(*failure);
}

// A code by SMS to sign in or up with.
static QCoro::Task<> requestOtp(QString path, QString phone)
{
    // No code is sent for a sign-in that could not be kept.
    co_await requireCredentialStore();
    const QJsonObject body{{u"phone"_s, phone.trimmed()}};
    const QString fallback = u"auto.otp_send_failed"_s;
    co_await postOrExplain(path, body, fallback);
}

QCoro::Task<> AuthService::requestLoginOtp(QString phone)
{
    return requestOtp(u"/auth/login/request-otp"_s, std::move(phone));
}

QCoro::Task<> AuthService::requestSignupOtp(QString phone)
{
    return requestOtp(u"/auth/signup/request-otp"_s, std::move(phone));
}

QCoro::Task<QString> AuthService::verifySignupOtp(QString phone, QString otp)
{
    co_await requireCredentialStore();
    const QJsonObject body{{u"phone"_s, phone.trimmed()}, {u"otp"_s, otp.trimmed()}};
    const QString path = u"/auth/signup/verify-otp"_s;
    const QString fallback = u"auto.otp_verify_failed"_s;
    const ApiResponse r = co_await postOrExplain(path, body, fallback);
    const auto token = textMember(envelope(r), u"signupToken"_s);
    if (!token || token->isEmpty())
        throw AuthException(tr(u"auto.otp_verify_incomplete"_s));
    co_return *token;
}

QCoro::Task<> AuthService::registerCompany(QString email, QString fullName, QString password, QString signupToken,
    QString tenantName)
{
    const QJsonObject body{{u"signupToken"_s, signupToken}, {u"tenantSlug"_s, slugifyTenant(tenantName)},
        {u"tenantName"_s, tenantName.trimmed()}, {u"fullName"_s, fullName.trimmed()}, {u"email"_s, email.trimmed()},
        {u"password"_s, password}};
    const QString path = u"/auth/register"_s;
    const QString fallback = u"auto.registration_failed"_s;
    // Before the company is created: it could not be signed in to without the store.
    co_await requireCredentialStore();
    const ApiResponse r = co_await postOrExplain(path, body, fallback);
    if (r.status >= 300 || r.status == 0)
        throw AuthException(tr(u"auto.registration_failed"_s));
    const QString trimmedEmail = email.trimmed();
    co_await login(trimmedEmail, password);
}

QCoro::Task<> AuthService::logout(bool resetDatabase)
{
    auto& hooks = SessionHooks::instance();
    // What this device has not sent goes first, while the session can still send it;
    // the reset then sets aside what could not go.
    if (resetDatabase && hooks.pushBeforeReset) {
        try {
            co_await hooks.pushBeforeReset();
        } catch (const std::exception&) {
        }
    }
    // Push notifications are not received on the desktop: nothing to unregister.
    try {
        const QString path = u"/auth/logout"_s;
        co_await ApiClient::instance().postData(path);
    } catch (const std::exception&) {
        // Offline or already expired: the local clean-up runs all the same.
    }
    // The wipe must reach the session's own file, which is known only until the
    // session is forgotten.
    if (resetDatabase && hooks.openSessionDatabase) {
        try {
            co_await hooks.openSessionDatabase();
        } catch (const std::exception&) {
            // The reset below reports what keeps the database from opening.
        }
    }
    co_await TokenStore::clear();
    co_await SessionProfileStore::clear();
    // Downloaded copies of attachments (an employee's documents among them) are the
    // signed-in user's: none stays for the next one.
    AttachmentsApi::sweepCopies(0);
    if (resetDatabase && hooks.resetForLogin)
        co_await hooks.resetForLogin(std::nullopt);
}

QCoro::Task<int> AuthService::pendingUnsyncedCount()
{
    auto& hooks = SessionHooks::instance();
    if (!hooks.pendingUnsyncedCount)
        co_return 0;
    co_return co_await hooks.pendingUnsyncedCount();
}

QCoro::Task<int> AuthService::pendingUnsyncedCountOrNone()
{
    int count = 0;
    try {
        count = co_await pendingUnsyncedCount();
    } catch (const std::exception&) {
        count = 0;
    }
    co_return count;
}

} // namespace brovan
