#pragma once

#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brovan::test {

// The company server's sign-in side on the loopback TestServer: users with a password,
// "/auth/login" (a token pair, the user, the tenant, the role and its permissions),
// "/auth/me", "/auth/refresh", "/auth/logout" and "/settings/complete-onboarding", and
// the sign-up of a new company: "/auth/signup/request-otp" (no SMS goes out: every
// number's code is signupCode), "/auth/signup/verify-otp" (a one-time signup token for
// that number) and "/auth/register" (the company and its owner, who then signs in).
// Tokens are random, held in memory and die with the server; a wrong password gets 401
// with a message, as the real server answers. An access token lives for the lifetime
// set (none by default); once it is over the token is refused with 401 "Token expired"
// and the refresh token gives a new pair, as the server does.
class SessionStandIn {
public:
    struct User {
        QString id;
        QString email;
        QString password;
        QString fullName;
        QString tenantSlug;
        QString tenantName;
        QString roleName;
        QString roleNameBn;
        QStringList permissions;
    };
    // The company's id as the server sends it. One login (e-mail) in several companies
    // is one user per company, with the same password.
    static QString tenantIdOf(const User& user) { return QStringLiteral("t-") + user.tenantSlug; }

    explicit SessionStandIn(TestServer& server);

    // The code a sign-up's SMS would carry, for every number.
    static constexpr const char* signupCode = "123456";

    void addUser(User user);
    // A login for a user the signed-in account (the bearer of authorization) made in
    // its own company; false when the bearer has no session.
    bool addColleague(const QString& authorization, User user);
    // What the company's other books do when a company is registered (its owner given)
    // and when its set-up is completed (the wizard's body given). Called without the
    // stand-in's lock held.
    std::function<void(const User&)> onRegistered;
    std::function<void(const QJsonObject&)> onOnboardingCompleted;
    // The grant of a registered company's owner.
    QStringList newOwnerPermissions;
    // The user a bearer token of an "Authorization" header belongs to; empty id when
    // the token is unknown or has expired.
    User userForBearer(const QString& authorization) const;
    int liveTokens() const;
    // Access tokens issued from now on expire after ms (0: never).
    void setAccessLifetime(qint64 ms);
    // A middleware that answers 401 to every request under "/api" whose bearer token is
    // missing, unknown or expired, except the sign-in side ("/auth/…" but "/auth/me" and
    // "/auth/logout": sign-in, one-time codes, sign-up, refresh); the rest goes on.
    Middleware requireBearer();

private:
    ScriptedResponse login(const RecordedRequest& r);
    ScriptedResponse me(const RecordedRequest& r) const;
    ScriptedResponse refresh(const RecordedRequest& r);
    ScriptedResponse logout(const RecordedRequest& r);
    // "/auth/switch-company": the bearer's login, its password again and the id of
    // another of its companies give that company's token pair.
    ScriptedResponse switchCompany(const RecordedRequest& r);
    ScriptedResponse requestSignupCode(const RecordedRequest& r) const;
    ScriptedResponse verifySignupCode(const RecordedRequest& r);
    ScriptedResponse registerCompany(const RecordedRequest& r);
    ScriptedResponse completeOnboarding(const RecordedRequest& r);
    QJsonArray companiesOf(const User& user) const;
    QJsonObject issue(const User& user);
    QJsonObject profileOf(const User& user) const;

    TestServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<User> m_users;
    struct Access {
        QString userId;
        qint64 expiresAtMs = 0; // 0: never
    };
    // Why a bearer header gets no user: empty when it has one.
    QString refusalOf(const QString& authorization) const;
    qint64 m_lifetimeMs = 0;
    std::map<QString, Access> m_access; // token → its user and expiry
    std::map<QString, QString> m_refresh; // token → user id
    std::map<QString, QString> m_signupTokens; // token → the verified number
    int m_nextUser = 1;
};

} // namespace brovan::test
