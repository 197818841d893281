#include "core/access/session_profile_store.h"

#include "core/auth/token_store.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "platform/secure_storage.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <QtDebug>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SessionProfileStore::SessionProfileStore(QObject* parent)
    : QObject(parent)
{
}

SessionProfileStore& SessionProfileStore::instance()
{
    static SessionProfileStore* store = new SessionProfileStore();
    return *store;
}

void SessionProfileStore::notify()
{
    // A copy: a listener may remove itself while it is called.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(m_current);
    emit changed();
}

QCoro::Task<> SessionProfileStore::load()
{
    auto& self = instance();
    bool refreshNeeded = false;
    // A copy in the preference file (where older versions kept it) is never trusted:
    // anyone who can edit that file could grant themselves rights there. Its presence
    // only says that a profile was stored, so the grant waits for the server.
    const bool plainCopy = Platform::preferences().contains(prefKey);
    if (plainCopy)
        Platform::preferences().remove(prefKey);
    const int writes = self.m_writes;
    const SecureRead secure = co_await Platform::secureStorage().read(prefKey);
    if (self.m_writes != writes) {
        ApiClient::setOnForbidden([] { refresh(); });
        co_return;
    }
    // A stored session always had a grant: with none found (the upgrade moved it out of
    // the preference file, the store lost it, someone removed it) the session waits for
    // the server's grant instead of passing every check.
    const bool sessionStored = TokenStore::isLoggedIn();
    if (secure.found() || secure.failed() || plainCopy || sessionStored) {
        std::optional<SessionProfile> parsed;
        const QJsonDocument doc = QJsonDocument::fromJson(secure.value.toUtf8());
        if (secure.found() && doc.isObject()) {
            try {
                parsed = SessionProfile::fromJson(doc.object());
            } catch (const std::exception&) {
            }
        }
        if (parsed && parsed->fetchedAt) {
            self.m_current = *parsed;
        } else {
            // Never let an unreadable grant pass a check: deny until the server answers.
            self.m_current = SessionProfile::restrictedProfile();
            refreshNeeded = true;
        }
    } else {
        self.m_current = SessionProfile::initial();
    }
    ApiClient::setOnForbidden([] { refresh(); });
    self.notify();
    if (refreshNeeded)
        refresh();
    co_return;
}

QCoro::Task<> SessionProfileStore::save(SessionProfile profile)
{
    auto& self = instance();
    ++self.m_writes;
    self.m_current = profile;
    // The role and permissions gate writes while offline: they are kept in the
    // credential store, out of reach of an edited preference file. When the store
    // cannot take them they stay in memory only, and the next start waits for the
    // server's grant.
    self.notify();
    const QString json = QString::fromUtf8(QJsonDocument(profile.toJson()).toJson(QJsonDocument::Compact));
    if (!co_await Platform::secureStorage().write(prefKey, json))
        qWarning("session profile: the credential store did not take it; it is kept for this session only");
    co_return;
}

QCoro::Task<> SessionProfileStore::restrictUntilRefreshed()
{
    auto& self = instance();
    ++self.m_writes;
    self.m_current = SessionProfile::restrictedProfile();
    self.notify();
    // A stored grant of another company would pass the next start's checks: the stored
    // profile becomes the restricted one (read back as "wait for the server"), or goes.
    const QString json = QString::fromUtf8(QJsonDocument(self.m_current.toJson()).toJson(QJsonDocument::Compact));
    if (!co_await Platform::secureStorage().write(prefKey, json) && !co_await Platform::secureStorage().remove(prefKey))
        qWarning("session profile: the credential store kept the previous company's grant");
}

QCoro::Task<> SessionProfileStore::refresh()
{
    // The grant is the asking session's: after a sign-out or a company switch meanwhile
    // it would stand for the session that followed (or for nobody's).
    const quint64 session = ScopeTicket::currentSession();
    std::optional<SessionProfile> fresh;
    try {
        const QString path = u"/auth/me"_s;
        const ApiResponse response = co_await ApiClient::instance().getData(path);
        const QJsonValue body = ApiClient::unwrap(response);
        if (body.isObject())
            fresh = SessionProfile::fromAuthBody(body.toObject());
    } catch (const std::exception&) {
        // A failed refresh keeps the profile in force (no co_return inside a handler:
        // g++ 12 corrupts the coroutine's frame there).
        fresh.reset();
    }
    if (fresh && session == ScopeTicket::currentSession())
        co_await save(*fresh);
}

QCoro::Task<> SessionProfileStore::clear()
{
    auto& self = instance();
    ++self.m_writes;
    self.m_current = SessionProfile::initial();
    Platform::preferences().remove(prefKey);
    self.notify();
    co_await Platform::secureStorage().remove(prefKey);
}

int SessionProfileStore::addListener(Listener listener)
{
    auto& self = instance();
    const int id = self.m_nextId++;
    self.m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void SessionProfileStore::removeListener(int id)
{
    auto& l = instance().m_listeners;
    std::erase_if(l, [id](const auto& p) { return p.first == id; });
}

void SessionProfileStore::resetForTests()
{
    auto& self = instance();
    self.m_current = SessionProfile::initial();
    self.m_listeners.clear();
    emit self.changed();
}

} // namespace brovan
