#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>

namespace brovan {

// The secure storage refused to keep a session's token.
class SecretNotKept final : public std::exception {
public:
    const char* what() const noexcept override { return "a session token could not be stored"; }
};

// The signed-in session of this installation's one user: the server's access and
// refresh tokens, the change-log device token, the tenant, the user's name and e-mail
// and the companies the user may switch to. Every value is held in memory for
// synchronous reads; tokens persist in the secure storage, the rest in the preferences.
// Elsewhere the in-memory value changes first and persistence follows, so every reader
// sees a change at once; a new session is stored before it is published. `loggedIn` is the one published sign-in flag the root view follows.
class TokenStore final : public QObject, public CppOwnedSingleton<TokenStore> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(QString tenantSlug READ tenantSlugText NOTIFY sessionChanged)
    Q_PROPERTY(QString userName READ userNameText NOTIFY sessionChanged)
    Q_PROPERTY(QString userEmail READ userEmailText NOTIFY sessionChanged)
public:
    static inline const QString accessKey = QStringLiteral("access_token");
    static inline const QString refreshKey = QStringLiteral("refresh_token");
    static inline const QString deviceKey = QStringLiteral("device_token");
    // In the credential store beside the tokens: the slug of the company they belong to.
    static inline const QString tenantSecretKey = QStringLiteral("session_tenant");
    static inline const QString serverKey = QStringLiteral("session_server");
    static inline const QString tenantKey = QStringLiteral("tenant_slug");
    static inline const QString userNameKey = QStringLiteral("user_name");
    static inline const QString userEmailKey = QStringLiteral("user_email");
    static inline const QString companiesKey = QStringLiteral("companies");

    static TokenStore& instance();

    static std::optional<QString> accessToken() { return instance().m_access; }
    static std::optional<QString> refreshToken() { return instance().m_refresh; }
    static std::optional<QString> deviceToken() { return instance().m_device; }
    static std::optional<QString> tenantSlug() { return instance().m_tenant; }
    static std::optional<QString> userName() { return instance().m_userName; }
    static std::optional<QString> userEmail() { return instance().m_userEmail; }
    static QList<QJsonObject> companies() { return instance().m_companies; }
    // An access token is present and not empty.
    static bool isLoggedIn();

    // Start-up: discards a session made against another server, moves legacy plain
    // tokens into the secure storage, loads the rest and publishes.
    static QCoro::Task<> load();
    // The same for the program's start, which must not wait on the secure storage before
    // its first frame when there is no session to restore: a session of another server
    // (or none) is forgotten in memory and in the preferences at once, and its secrets
    // are removed by `settleStart`, which the start calls after the first frame and every
    // write of a secret awaits first (so a removal never overtakes a newer token). The
    // new server is remembered only after that removal, so a start cut off before it
    // forgets the old session again rather than restoring it against the new server.
    static QCoro::Task<> loadForStart();
    static QCoro::Task<> settleStart();
    // A new session after sign-in: its tokens are stored first, then it is published.
    // Throws SecretNotKept, with nothing kept of it (nor of the session before), when
    // the secure storage refuses a token.
    static QCoro::Task<> save(QString accessToken, std::optional<QString> email, std::optional<QString> userName,
        QString refreshToken, std::optional<QString> tenantSlug);
    static QCoro::Task<> saveCompanies(QList<QJsonObject> companies);
    // Company switch, in two steps around the move of the database. First the new tokens
    // and the company they belong to go into the credential store together and the old
    // company's device token goes; memory and preferences stay. Throws SecretNotKept,
    // with the session's own secrets put back, when the store refuses any of it.
    static QCoro::Task<> storeSwitch(QString accessToken, QString refreshToken, QString tenantSlug);
    // Undoes storeSwitch when the database could not move; false when the store refused.
    static QCoro::Task<bool> unstoreSwitch();
    // Then the new session in memory, its slug in the preferences, published.
    static void commitSwitch(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug);
    // Both steps at once (the user stays signed in); throws SecretNotKept as above.
    static QCoro::Task<> switchTo(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug);
    static QCoro::Task<> updateAccess(QString accessToken, std::optional<QString> refreshToken);
    static QCoro::Task<> saveDeviceToken(QString token);
    // The change-log client forgets a device token that the server rejected.
    static void forgetDeviceToken() { instance().m_device.reset(); }
    // Forgets the session (signed out); the company list and "session_server" stay.
    // False when the store kept a token: the server is then forgotten too, so the next
    // start restores nothing (and tries the removal again), and takeSignOutUnfinished
    // reports it once.
    static QCoro::Task<bool> clear();
    static bool takeSignOutUnfinished();
    // True once for a session that `load` restored at start-up and that no sign-in,
    // switch or sign-out has replaced since: its first home screen binds the local
    // data and starts syncing, which a sign-in does by itself.
    static bool takeRestoredSession();

    bool loggedIn() const { return m_published; }
    QString tenantSlugText() const { return m_tenant.value_or(QString()); }
    QString userNameText() const { return m_userName.value_or(QString()); }
    QString userEmailText() const { return m_userEmail.value_or(QString()); }

    // Back to the empty, signed-out state of a fresh process (tests only).
    static void resetForTests();

signals:
    void loggedInChanged(bool loggedIn);
    void sessionChanged();
    // The secrets `loadForStart` left to remove are removed.
    void startSettled();

private:
    explicit TokenStore(QObject* parent = nullptr);
    void publish();
    static QCoro::Task<std::optional<QString>> readSecret(QString key);
    // False when the secure storage refused the write or the removal.
    static QCoro::Task<bool> writeSecret(QString key, std::optional<QString> value);
    // A session's tokens and the tenant they belong to, stored one after the other;
    // false at the first write the store refuses (those after it are not tried).
    static QCoro::Task<bool> writeSessionSecrets(QString accessToken, QString refreshToken, QString tenantSlug);
    // The tokens of the session entered and its tenant, in memory: no switch is under
    // way any more, and the session is not the one restored at start.
    static void holdSession(QString accessToken, QString refreshToken, std::optional<QString> tenantSlug);
    static QCoro::Task<> migrateLegacy();
    static void storeOptional(const QString& key, const std::optional<QString>& value);
    // Forgets the session in memory and in the preferences (not its secrets).
    static void forgetSession();
    // Ends the session and forgets its tokens and names in memory; the caller publishes.
    static void forgetInMemory();
    static void removeSessionPreferences();
    static QCoro::Task<> loadFrom(bool deferRemoval);

    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    std::optional<QString> m_device;
    std::optional<QString> m_tenant;
    std::optional<QString> m_userName;
    std::optional<QString> m_userEmail;
    QList<QJsonObject> m_companies;
    bool m_published = false;
    bool m_restored = false;
    // Secrets of a forgotten session that settleStart still has to remove, and while it does.
    bool m_removalDeferred = false;
    bool m_removing = false;
    // A company switch has put the other company's tokens in the store and not yet in
    // memory: a renewal of the company being left stays in memory.
    bool m_switching = false;
    bool m_signOutUnfinished = false;
};

} // namespace brovan
