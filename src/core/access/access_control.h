#pragma once

#include "core/access/module_access.h"
#include "core/access/session_profile.h"

#include <QStringList>

namespace brovan {

// Answers what the signed-in user may do (permission keys of the session profile) and
// what the company has switched on (module access). Immutable.
class AccessControl {
public:
    AccessControl() = default;
    AccessControl(ModuleAccess modules, SessionProfile profile)
        : m_modules(std::move(modules))
        , m_profile(std::move(profile))
    {
    }

    const ModuleAccess& moduleAccess() const { return m_modules; }
    const SessionProfile& profile() const { return m_profile; }

    // Until a profile has been fetched every check passes: the server enforces its
    // own rules. A restricted (unreadable) profile denies every key.
    bool can(const QString& key) const;
    // An empty list always passes.
    bool canAny(const QStringList& keys) const;
    bool hasFlag(const QString& key, bool orElse = true) const { return m_modules.hasFlag(key, orElse); }
    bool hasAddon(const QString& key) const { return m_modules.hasAddon(key); }
    bool hasAddonFeature(const QString& key) const { return m_modules.hasAddonFeature(key); }

    bool canReconcileBank() const { return can(QStringLiteral("banking.transaction.reconcile")); }
    bool canImportBankStatement() const { return can(QStringLiteral("banking.transaction.create")); }

private:
    ModuleAccess m_modules;
    SessionProfile m_profile;
};

} // namespace brovan
