#pragma once

#include "support/test_server.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace brovan::test {

// The company server's sign-in side on the loopback TestServer: users with a password,
// "/auth/login" (a token pair, the user, the tenant, the role and its permissions),
// "/auth/me", "/auth/refresh", "/auth/logout" and "/settings/complete-onboarding".
// Tokens are random, held in memory and die with the server; a wrong password gets 401
// with a message, as the real server answers.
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

    explicit SessionStandIn(TestServer& server);

    void addUser(User user);
    // The user a bearer token of an "Authorization" header belongs to; empty id when
    // the token is unknown.
    User userForBearer(const QString& authorization) const;
    int liveTokens() const;

private:
    ScriptedResponse login(const RecordedRequest& r);
    ScriptedResponse me(const RecordedRequest& r) const;
    ScriptedResponse refresh(const RecordedRequest& r);
    ScriptedResponse logout(const RecordedRequest& r);
    QJsonObject issue(const User& user);
    QJsonObject profileOf(const User& user) const;

    TestServer& m_server;
    mutable std::mutex m_mutex;
    std::vector<User> m_users;
    std::map<QString, QString> m_access; // token → user id
    std::map<QString, QString> m_refresh; // token → user id
};

} // namespace brovan::test
