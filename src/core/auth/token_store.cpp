#include "core/auth/token_store.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_config.h"
#include "core/utils/json_preference.h"
#include "platform/platform.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

TokenStore::TokenStore(QObject* parent)
    : QObject(parent)
{
}

TokenStore& TokenStore::instance()
{
    static TokenStore* store = new TokenStore();
    return *store;
}

bool TokenStore::isLoggedIn()
{
    const auto& t = instance().m_access;
    return t.has_value() && !t->isEmpty();
}

void TokenStore::publish()
{
    emit sessionChanged();
    const bool now = isLoggedIn();
    if (now == m_published)
        return;
    m_published = now;
    emit loggedInChanged(now);
}

QCoro::Task<std::optional<QString>> TokenStore::readSecret(QString key)
{
    auto& storage = Platform::secureStorage();
    const SecureRead r = co_await storage.read(key);
    if (r.failed()) {
        // A value that can no longer be decrypted is dropped: the session loads without it.
        co_await storage.remove(key);
        co_return std::nullopt;
    }
    co_return r.valueOrNone();
}

QCoro::Task<> TokenStore::settleStart()
{
    auto& self = instance();
    if (self.m_removing) {
        co_await qCoro(&self, &TokenStore::startSettled);
        co_return;
    }
    if (!self.m_removalDeferred)
        co_return;
    self.m_removalDeferred = false;
    self.m_removing = true;
    bool gone = true;
    for (const QString& key : {accessKey, refreshKey, deviceKey, tenantSecretKey})
        gone = co_await Platform::secureStorage().remove(key) && gone;
    // Only now is this server remembered: a start cut off before the removal finished
    // (or a store that refused it) forgets the old session again instead of restoring
    // its tokens against this server.
    if (gone)
        Platform::preferences().setString(serverKey, ApiConfig::baseUrl());
    self.m_removing = false;
    emit self.startSettled();
}

QCoro::Task<bool> TokenStore::writeSecret(QString key, std::optional<QString> value)
{
    // A forgotten session's secrets go first, or their removal could follow this write.
    co_await settleStart();
    auto& storage = Platform::secureStorage();
    if (value)
        co_return co_await storage.write(key, *value);
    co_return co_await storage.remove(key);
}

QCoro::Task<bool> TokenStore::writeSessionSecrets(QString accessToken, QString refreshToken, QString tenantSlug)
{
    co_return co_await writeSecret(accessKey, accessToken) && co_await writeSecret(refreshKey, refreshToken)
        && co_await writeSecret(tenantSecretKey, tenantSlug);
}

void TokenStore::holdSession(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug)
{
    auto& self = instance();
    self.m_switching = false;
    self.m_restored = false;
    self.m_access = std::move(accessToken);
    self.m_refresh = std::move(refreshToken);
    self.m_tenant = std::move(tenantSlug);
}

void TokenStore::storeOptional(const QString& key, const std::optional<QString>& value)
{
    auto& prefs = Platform::preferences();
    if (value)
        prefs.setString(key, *value);
    else
        prefs.remove(key);
}

QCoro::Task<> TokenStore::migrateLegacy()
{
    auto& prefs = Platform::preferences();
    auto& storage = Platform::secureStorage();
    for (const QString& key : {accessKey, refreshKey, deviceKey}) {
        const auto legacy = prefs.getString(key);
        if (!legacy)
            continue;
        const SecureRead existing = co_await storage.read(key);
        if (!existing.found())
            co_await storage.write(key, *legacy);
        prefs.remove(key);
    }
}

QCoro::Task<> TokenStore::load()
{
    co_await loadFrom(false);
}

QCoro::Task<> TokenStore::loadForStart()
{
    co_await loadFrom(true);
}

QCoro::Task<> TokenStore::loadFrom(bool deferRemoval)
{
    auto& self = instance();
    auto& prefs = Platform::preferences();
    const auto stored = prefs.getString(serverKey);
    const QString configured = ApiConfig::baseUrl();
    const bool sameServer = stored.has_value() && *stored == configured;
    if (!sameServer && deferRemoval) {
        // The server is remembered once the old secrets are gone (settleStart).
        forgetSession();
        self.m_removalDeferred = true;
        co_return;
    }
    if (!sameServer) {
        if (co_await clear())
            prefs.setString(serverKey, configured);
        co_return;
    }

    co_await migrateLegacy();
    const auto access = co_await readSecret(accessKey);
    const auto owner = co_await readSecret(tenantSecretKey);
    const auto tenant = prefs.getString(tenantKey);
    // The tokens name the company they belong to: tokens of one company under the slug
    // of another (a switch cut off between its steps) would pull that company's rows
    // into this one's file. Such a session is not restored.
    if (access && owner && *owner != tenant.value_or(QString())) {
        qWarning("the stored session's tokens belong to another company; it is not restored");
        co_await clear();
        co_return;
    }
    self.m_access = access;
    self.m_refresh = co_await readSecret(refreshKey);
    self.m_device = co_await readSecret(deviceKey);
    self.m_tenant = tenant;
    self.m_userName = prefs.getString(userNameKey);
    self.m_userEmail = prefs.getString(userEmailKey);

    self.m_companies.clear();
    // Anything but a JSON list gives the empty list; the other values still load.
    if (const auto stored = JsonPreference::read(companiesKey); stored.json && stored.json->isArray())
        for (const auto& v : stored.json->array())
            if (v.isObject())
                self.m_companies << v.toObject();
    self.m_restored = isLoggedIn();
    self.publish();
}

bool TokenStore::takeRestoredSession()
{
    auto& self = instance();
    const bool restored = self.m_restored && isLoggedIn();
    self.m_restored = false;
    return restored;
}

QCoro::Task<> TokenStore::save(QString accessToken, std::optional<QString> email, std::optional<QString> userName,
    QString refreshToken, std::optional<QString> tenantSlug)
{
    // A refresh or a pull still on its way for the session before belongs to it.
    ScopeTicket::endSession();
    // Stored before it is published: a session whose tokens the store refused is not
    // entered at all (it would last until the window closes and leave nothing behind).
    if (!co_await writeSessionSecrets(accessToken, refreshToken, tenantSlug.value_or(QString()))) {
        co_await clear();
        throw SecretNotKept();
    }
    holdSession(accessToken, refreshToken, tenantSlug);
    auto& self = instance();
    self.m_userEmail = email;
    self.m_userName = userName;
    self.publish();
    // What is stored always matches what is in memory: a slug, name or e-mail left
    // from the previous session would, at the next start, open the previous tenant's
    // database under the new tenant's tokens.
    storeOptional(tenantKey, tenantSlug);
    storeOptional(userNameKey, userName);
    storeOptional(userEmailKey, email);
}

QCoro::Task<> TokenStore::saveCompanies(QList<QJsonObject> companies)
{
    instance().m_companies = companies;
    QJsonArray arr;
    for (const auto& c : companies)
        arr.append(c);
    JsonPreference::write(companiesKey, QJsonDocument(arr));
    co_return;
}

QCoro::Task<> TokenStore::storeSwitch(QString accessToken, QString refreshToken, QString tenantSlug)
{
    // Whatever the company being left still has on its way (a refresh, a push, a
    // page) is dropped from here, also should the switch be refused.
    ScopeTicket::endSession();
    instance().m_switching = true;
    // The change-log device was paired with the other company: its token would pull
    // that company's changes, so it goes with the rest or the rest stays as it was.
    const bool kept = co_await writeSessionSecrets(accessToken, refreshToken, tenantSlug)
        && co_await writeSecret(deviceKey, std::nullopt);
    if (kept)
        co_return;
    if (!co_await unstoreSwitch())
        qWarning("a refused company switch could not put the session's own tokens back");
    throw SecretNotKept();
}

QCoro::Task<bool> TokenStore::unstoreSwitch()
{
    auto& self = instance();
    self.m_switching = false;
    // What memory holds is the session that stays; the store gets it back. Should the
    // store refuse this too, the tokens it holds name the other company, and the next
    // start does not restore them under this one's slug.
    bool back = co_await writeSecret(accessKey, self.m_access);
    back = co_await writeSecret(refreshKey, self.m_refresh) && back;
    back = co_await writeSecret(tenantSecretKey, self.m_tenant.value_or(QString())) && back;
    back = co_await writeSecret(deviceKey, self.m_device) && back;
    co_return back;
}

void TokenStore::commitSwitch(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug)
{
    ScopeTicket::endSession();
    holdSession(accessToken, refreshToken, tenantSlug);
    auto& self = instance();
    self.m_device.reset(); // the next pull pairs this device anew
    storeOptional(tenantKey, tenantSlug);
    emit self.sessionChanged();
}

QCoro::Task<> TokenStore::switchTo(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug)
{
    co_await storeSwitch(accessToken, refreshToken, tenantSlug.value_or(QString()));
    commitSwitch(accessToken, refreshToken, tenantSlug);
}

QCoro::Task<> TokenStore::updateAccess(QString accessToken, std::optional<QString> refreshToken)
{
    auto& self = instance();
    const quint64 session = ScopeTicket::currentSession();
    self.m_access = accessToken;
    self.m_refresh = refreshToken;
    // While a switch is under way the store holds the other company's tokens: this
    // renewal of the company being left lasts in memory, and a refused switch puts it
    // back in the store with the rest.
    if (self.m_switching)
        co_return;
    // As above: the renewed session lasts this run even when the store refuses. One
    // that ended while the first token was written (signed out, switched) keeps the
    // rest out of the store.
    if (!co_await writeSecret(accessKey, accessToken)
        || (session == ScopeTicket::currentSession() && !co_await writeSecret(refreshKey, refreshToken)))
        qWarning("the renewed session's tokens could not be stored");
}

QCoro::Task<> TokenStore::saveDeviceToken(QString token)
{
    instance().m_device = token;
    if (!co_await writeSecret(deviceKey, token))
        qWarning("the device token could not be stored");
}

void TokenStore::forgetInMemory()
{
    ScopeTicket::endSession();
    auto& self = instance();
    self.m_restored = false;
    self.m_switching = false;
    self.m_access.reset();
    self.m_refresh.reset();
    self.m_tenant.reset();
    self.m_userName.reset();
    self.m_userEmail.reset();
    self.m_device.reset();
}

void TokenStore::removeSessionPreferences()
{
    auto& prefs = Platform::preferences();
    for (const QString& key : {accessKey, refreshKey, deviceKey, tenantKey, userNameKey, userEmailKey})
        prefs.remove(key);
}

void TokenStore::forgetSession()
{
    forgetInMemory();
    instance().publish();
    removeSessionPreferences();
}

QCoro::Task<bool> TokenStore::clear()
{
    // A refresh on its way stores nothing now, and the request it was for fails.
    forgetInMemory();
    auto& self = instance();
    self.publish();
    bool gone = true;
    for (const QString& key : {accessKey, refreshKey, deviceKey, tenantSecretKey})
        gone = co_await writeSecret(key, std::nullopt) && gone;
    removeSessionPreferences();
    if (!gone) {
        // Tokens the store kept would sign the same user in again at the next start (on
        // a shared computer, for the next person). Without the server it was made for,
        // the next start forgets the session and tries the removal again.
        Platform::preferences().remove(serverKey);
        self.m_signOutUnfinished = true;
        qWarning("sign-out: the credential store kept the session's tokens; the next start will not restore them");
    }
    co_return gone;
}

bool TokenStore::takeSignOutUnfinished()
{
    return std::exchange(instance().m_signOutUnfinished, false);
}

void TokenStore::resetForTests()
{
    forgetInMemory();
    auto& self = instance();
    self.m_companies.clear();
    self.m_removalDeferred = false;
    self.m_removing = false;
    self.m_signOutUnfinished = false;
    self.publish();
}

} // namespace brovan
