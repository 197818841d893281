/*
 * Plays the server's sign-in side for tests: sign-up, login, token refresh, company switch and
 * sign-out, all held in memory. The constructor hooks the handlers to a TestServer; login, refresh
 * and switchCompany hand out token pairs through issue, and later requests are traced back to a
 * user by userForBearer. One person in several companies is several User records sharing an email.
 * m_mutex guards the users and the token tables: issue and companiesOf rely on their caller
 * holding it, while userForBearer and addUser take it themselves and are called before it is
 * locked.
 */
#include "support/session_stand_in.h"

#include "support/stand_in_clock.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

QString freshToken()
{
    // Two UUIDs joined, 36 characters with dashes and 32 without, so a token is 68 characters long
    // and does not repeat between calls.
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + QUuid::createUuid().toString(QUuid::Id128);
}

ScriptedResponse sessionRefusal(int status, const QString& message)
{
    // Refusals carry "message" at the top level, while successful answers wrap their content in
    // "data".
    return ScriptedResponse::json(status, QJsonObject{{u"message"_s, message}});
}

} // namespace

SessionStandIn::SessionStandIn(TestServer& server) : m_server(server)
{
    // The handlers keep `this`, so the server must not call them once this object is gone.
    m_server.on("POST", "/api/auth/login", [this](const RecordedRequest& r) { return login(r); });
    m_server.on("GET", "/api/auth/me", [this](const RecordedRequest& r) { return me(r); });
    m_server.on("POST", "/api/auth/refresh", [this](const RecordedRequest& r) { return refresh(r); });
    m_server.on("POST", "/api/auth/logout", [this](const RecordedRequest& r) { return logout(r); });
    m_server.on("POST", "/api/auth/switch-company", [this](const RecordedRequest& r) { return switchCompany(r); });
    m_server.on("POST", "/api/settings/complete-onboarding", [this](const RecordedRequest& r) { return completeOnboarding(r); });
    m_server.on("POST", "/api/auth/signup/request-otp", [this](const RecordedRequest& r) { return requestSignupCode(r); });
    m_server.on("POST", "/api/auth/signup/verify-otp", [this](const RecordedRequest& r) { return verifySignupCode(r); });
    m_server.on("POST", "/api/auth/register", [this](const RecordedRequest& r) { return registerCompany(r); });
}

namespace {

// A mobile number the server takes: eleven digits at least, whatever stands between them.
bool isPhoneNumber(const QString& phone)
{
    int digits = 0;
    // isDigit accepts decimal digits of any script, so Bengali ones count too. "+880 10-0000-0000"
    // has 13 digits and passes; ten digits do not.
    for (const QChar c : phone)
        digits += c.isDigit() ? 1 : 0;
    return digits >= 11;
}

} // namespace

// Nothing is remembered here, so verifySignupCode takes the fixed code whether or not one was
// asked for.
ScriptedResponse SessionStandIn::requestSignupCode(const RecordedRequest& r) const
{
    if (!isPhoneNumber(r.json().object().value(u"phone"_s).toString()))
        return sessionRefusal(400, u"Invalid phone number"_s);
    return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"sent"_s, true}}}});
}

ScriptedResponse SessionStandIn::verifySignupCode(const RecordedRequest& r)
{
    const QJsonObject body = r.json().object();
    const QString phone = body.value(u"phone"_s).toString().trimmed();
    if (!isPhoneNumber(phone) || body.value(u"otp"_s).toString().trimmed() != QLatin1String(signupCode))
        return sessionRefusal(400, u"Invalid or expired code"_s);
    const QString token = freshToken();
    std::lock_guard lock(m_mutex);
    // The token is the proof registerCompany asks for. Verifying again adds another token and
    // leaves earlier ones valid.
    m_signupTokens[token] = phone;
    return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"signupToken"_s, token}}}});
}

ScriptedResponse SessionStandIn::registerCompany(const RecordedRequest& r)
{
    const QJsonObject body = r.json().object();
    auto text = [&body](const QString& key) { return body.value(key).toString().trimmed(); };
    const QString token = body.value(u"signupToken"_s).toString();
    // The id stays empty until every check has passed. The password is kept untrimmed, as login
    // compares it exactly.
    User owner{QString(), text(u"email"_s), body.value(u"password"_s).toString(), text(u"fullName"_s),
        text(u"tenantSlug"_s), text(u"tenantName"_s), u"Owner"_s, u"মালিক"_s, newOwnerPermissions};
    {
        // Checks and insertion share one lock, so two registrations at once cannot both take the
        // same email or company address. The order decides which refusal a request with several
        // faults gets: token, empty fields, password length, then duplicates.
        std::lock_guard lock(m_mutex);
        if (!m_signupTokens.count(token))
            return sessionRefusal(400, u"Invalid or expired signup token"_s);
        for (const QString& key : {u"email"_s, u"fullName"_s, u"tenantSlug"_s, u"tenantName"_s})
            if (text(key).isEmpty())
                return sessionRefusal(400, key + u" should not be empty"_s);
        if (owner.password.size() < 6)
            return sessionRefusal(400, u"password must be longer than or equal to 6 characters"_s);
        for (const User& u : m_users) {
            if (u.email.compare(owner.email, Qt::CaseInsensitive) == 0)
                return sessionRefusal(409, u"A user with this email already exists"_s);
            if (u.tenantSlug == owner.tenantSlug)
                return sessionRefusal(409, u"This company address is taken"_s);
        }
        // The token is spent only now, so a client refused for a short password or a taken address
        // can correct it and retry with the same token.
        m_signupTokens.erase(token);
        owner.id = u"usr-new-"_s + QString::number(m_nextUser++);
        m_users.push_back(owner);
    }
    // Called after the lock is released, so the callback may use methods that lock, such as
    // addUser. The answer holds no session; the new owner still has to log in.
    if (onRegistered)
        onRegistered(owner);
    return ScriptedResponse::json(201, QJsonObject{{u"data"_s,
        QJsonObject{{u"userId"_s, owner.id}, {u"tenantId"_s, tenantIdOf(owner)}, {u"tenantSlug"_s, owner.tenantSlug}}}});
}

ScriptedResponse SessionStandIn::completeOnboarding(const RecordedRequest& r)
{
    QJsonObject body = r.json().object();
    const QString at = standInNowUtc().toString(Qt::ISODateWithMs);
    body.insert(u"onboardingCompletedAt"_s, at);
    if (onOnboardingCompleted)
        onOnboardingCompleted(body);
    return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"onboardingCompletedAt"_s, at}}}});
}

bool SessionStandIn::addColleague(const QString& authorization, User user)
{
    const User by = userForBearer(authorization);
    if (by.id.isEmpty())
        return false;
    // The colleague always joins the company of whoever is signed in, whatever company the passed
    // user named.
    user.tenantSlug = by.tenantSlug;
    user.tenantName = by.tenantName;
    addUser(std::move(user));
    return true;
}

// Nothing is checked here. The id must not be empty, since an empty id means "no user" to the
// callers of userForBearer, and it must be unique, even between one person's companies, because
// lookups by id take the first match.
void SessionStandIn::addUser(User user)
{
    std::lock_guard lock(m_mutex);
    m_users.push_back(std::move(user));
}

SessionStandIn::User SessionStandIn::userForBearer(const QString& authorization) const
{
    std::lock_guard lock(m_mutex);
    const QString prefix = u"Bearer "_s;
    if (!authorization.startsWith(prefix))
        return {};
    // An expiry of 0 means the token does not expire. Otherwise it is refused from the exact
    // millisecond on: issued at 5000 with a lifetime of 1000, it works at 5999 and not at 6000.
    // The expired entry stays in the table, which lets refusalOf tell it from an unknown token.
    const auto it = m_access.find(authorization.mid(prefix.size()));
    if (it == m_access.end()
        || (it->second.expiresAtMs > 0 && QDateTime::currentMSecsSinceEpoch() >= it->second.expiresAtMs))
        return {};
    for (const User& u : m_users)
        if (u.id == it->second.userId)
            return u;
    return {};
}

// Applies to tokens issued from now on; those already out keep their expiry. Zero or less means no
// expiry.
void SessionStandIn::setAccessLifetime(qint64 ms)
{
    std::lock_guard lock(m_mutex);
    m_lifetimeMs = ms;
}

QString SessionStandIn::refusalOf(const QString& authorization) const
{
    // An empty answer means the request may pass. This lookup locks the mutex itself, so it comes
    // before the lock below.
    if (!userForBearer(authorization).id.isEmpty())
        return {};
    std::lock_guard lock(m_mutex);
    const QString prefix = u"Bearer "_s;
    if (!authorization.startsWith(prefix))
        return u"Not signed in"_s;
    return m_access.count(authorization.mid(prefix.size())) ? u"Token expired"_s : u"Invalid token"_s;
}

Middleware SessionStandIn::requireBearer()
{
    return [this](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        // The query is cut off so that "/api/auth/me?x=1" is still matched as "/api/auth/me".
        std::string path = r.rawPath.substr(0, r.rawPath.find('?'));
        // The sign-in side (password, one-time codes, sign-up, refresh) is for people
        // without a session; of it only "/auth/me" and the sign-out belong to one.
        const bool authSide = path.rfind("/api/auth/", 0) == 0 && path != "/api/auth/me" && path != "/api/auth/logout";
        // Paths outside "/api/" pass freely. "/api/auth/switch-company" passes as well, as part of
        // the sign-in side, so switchCompany checks the bearer itself.
        const bool open = path.rfind("/api/", 0) != 0 || authSide;
        if (!open) {
            if (const QString why = refusalOf(r.header("authorization")); !why.isEmpty())
                return sessionRefusal(401, why);
        }
        return next();
    };
}

// Counts the access tokens in the table, including those past their lifetime, as expiry does not
// remove an entry.
int SessionStandIn::liveTokens() const
{
    std::lock_guard lock(m_mutex);
    return int(m_access.size());
}

QJsonObject SessionStandIn::profileOf(const User& user) const
{
    return QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, user.id}, {u"email"_s, user.email}, {u"fullName"_s, user.fullName}}},
        {u"roleName"_s, user.roleName}, {u"roleNameBn"_s, user.roleNameBn},
        {u"permissions"_s, QJsonArray::fromStringList(user.permissions)}, {u"permissionsCatalogVersion"_s, u"1"_s},
        {u"tenantSlug"_s, user.tenantSlug}};
}

// Adds a new pair and leaves the user's earlier tokens alone, so several sessions can run side by
// side. The caller must hold m_mutex, since both token tables are written here.
QJsonObject SessionStandIn::issue(const User& user)
{
    const QString access = freshToken();
    const QString refreshToken = freshToken();
    m_access[access] = Access{user.id, m_lifetimeMs > 0 ? QDateTime::currentMSecsSinceEpoch() + m_lifetimeMs : 0};
    m_refresh[refreshToken] = user.id;
    QJsonObject answer = profileOf(user);
    answer.insert(u"accessToken"_s, access);
    answer.insert(u"refreshToken"_s, refreshToken);
    answer.insert(u"companies"_s, companiesOf(user));
    return answer;
}

QJsonArray SessionStandIn::companiesOf(const User& user) const
{
    // The list includes the company being signed in to, and matches emails without regard to case.
    QJsonArray out;
    for (const User& u : m_users)
        if (u.email.compare(user.email, Qt::CaseInsensitive) == 0)
            out.append(QJsonObject{{u"tenantId"_s, tenantIdOf(u)},
                {u"tenantSlug"_s, u.tenantSlug}, {u"tenantName"_s, u.tenantName}, {u"name"_s, u.tenantName},
                {u"role"_s, u.roleName}});
    return out;
}

ScriptedResponse SessionStandIn::switchCompany(const RecordedRequest& r)
{
    const User current = userForBearer(r.header("authorization"));
    if (current.id.isEmpty())
        return sessionRefusal(401, u"Not signed in"_s);
    const QJsonObject body = r.json().object();
    // Going through QVariant takes the id as a JSON string or a number: 12 and "12" both give
    // "12".
    const QString tenantId = body.value(u"tenantId"_s).toVariant().toString();
    const QString password = body.value(u"password"_s).toString();
    std::lock_guard lock(m_mutex);
    // The password is checked against the current company's record, not the one being switched to.
    if (password != current.password)
        return sessionRefusal(401, u"Incorrect password"_s);
    for (const User& u : m_users) {
        if (u.email.compare(current.email, Qt::CaseInsensitive) == 0 && tenantIdOf(u) == tenantId)
            return ScriptedResponse::json(QJsonObject{{u"data"_s, issue(u)}});
    }
    return sessionRefusal(403, u"You are not a member of this company"_s);
}

ScriptedResponse SessionStandIn::login(const RecordedRequest& r)
{
    const QJsonObject body = r.json().object();
    const QString email = body.value(u"email"_s).toString().trimmed();
    const QString password = body.value(u"password"_s).toString();
    std::lock_guard lock(m_mutex);
    // One email can stand in several records. The first whose password also matches decides the
    // company, so the order of addUser calls matters when the passwords are equal.
    for (const User& u : m_users)
        if (u.email.compare(email, Qt::CaseInsensitive) == 0 && u.password == password)
            return ScriptedResponse::json(QJsonObject{{u"data"_s, issue(u)}});
    return sessionRefusal(401, u"Invalid email or password"_s);
}

ScriptedResponse SessionStandIn::me(const RecordedRequest& r) const
{
    const User u = userForBearer(r.header("authorization"));
    if (u.id.isEmpty())
        return sessionRefusal(401, u"Not signed in"_s);
    return ScriptedResponse::json(QJsonObject{{u"data"_s, profileOf(u)}});
}

ScriptedResponse SessionStandIn::refresh(const RecordedRequest& r)
{
    const QString token = r.json().object().value(u"refreshToken"_s).toString();
    std::lock_guard lock(m_mutex);
    const auto it = m_refresh.find(token);
    if (it == m_refresh.end())
        return sessionRefusal(401, u"Session expired"_s);
    // Copied out because erasing ends the iterator. Each refresh token works once: the answer
    // brings a new pair, and sending the old token again gets a 401.
    const QString userId = it->second;
    m_refresh.erase(it);
    for (const User& u : m_users)
        if (u.id == userId) {
            const QJsonObject fresh = issue(u);
            return ScriptedResponse::json(QJsonObject{{u"data"_s,
                QJsonObject{{u"accessToken"_s, fresh.value(u"accessToken"_s)}, {u"refreshToken"_s, fresh.value(u"refreshToken"_s)}}}});
        }
    return sessionRefusal(401, u"Session expired"_s);
}

ScriptedResponse SessionStandIn::logout(const RecordedRequest& r)
{
    const QString authorization = r.header("authorization");
    std::lock_guard lock(m_mutex);
    if (authorization.startsWith(u"Bearer "_s))
        m_access.erase(authorization.mid(7));
    return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"ok"_s, true}}}});
}

} // namespace brovan::test
