#pragma once

#include "core/access/session_profile.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <vector>

namespace brovan {

// The current session profile for the whole process, kept in memory and in the
// credential store under "session_profile" (never in the preference file, which the
// user can edit unseen), refreshed from "/auth/me". Listeners hear every change.
class SessionProfileStore final : public QObject {
    Q_OBJECT
public:
    static inline const QString prefKey = QStringLiteral("session_profile");
    using Listener = std::function<void(const SessionProfile&)>;

    static SessionProfileStore& instance();
    static SessionProfile current() { return instance().m_current; }

    // Start-up, after the stored session is loaded: a stored profile that cannot be read
    // (or never came from the server), or a stored session without one, becomes the
    // restricted profile and a refresh starts; installs the 403 hook.
    // The start with no session to restore calls it after the first frame: a profile
    // saved or cleared meanwhile (a sign-in) is not replaced by the one it reads.
    static QCoro::Task<> load();
    static QCoro::Task<> save(SessionProfile profile);
    // Denies every check (the restricted profile) until a grant comes: in memory at once,
    // and in the store, so a start before the server answers is restricted as well.
    static QCoro::Task<> restrictUntilRefreshed();
    // GET "/auth/me"; every failure is swallowed and the current profile stays.
    static QCoro::Task<> refresh();
    static QCoro::Task<> clear();

    static int addListener(Listener listener);
    static void removeListener(int id);

    static void resetForTests();

signals:
    void changed();

private:
    explicit SessionProfileStore(QObject* parent = nullptr);
    void notify();

    SessionProfile m_current;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_nextId = 1;
    // Saves and clears so far: a load that read the store before one of them keeps it.
    int m_writes = 0;
};

} // namespace brovan
