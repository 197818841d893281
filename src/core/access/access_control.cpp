/*
 * Checks permission keys against the session profile, once that is decided.
 */
#include "core/access/access_control.h"

namespace brovan {

bool AccessControl::can(const QString& key) const
{
    if (!m_profile.decided())
        return true;
    return m_profile.permissions.contains(key);
}

bool AccessControl::canAny(const QStringList& keys) const
{
    if (keys.isEmpty())
        return true;
    if (!m_profile.decided())
        return true;
    // One match is enough: of keys a and b, holding only b passes.
    for (const auto& k : keys)
        if (m_profile.permissions.contains(k))
            return true;
    return false;
}

} // namespace brovan
