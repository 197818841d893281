#pragma once

#include "core/access/access_control.h"

#include <QDateTime>
#include <QJsonObject>

namespace brovan::test {

// An access control for a fetched profile with these permissions and this company.
inline AccessControl accessFor(QStringList permissions, QString businessType = QStringLiteral("general"),
    QJsonObject flags = {}, QStringList addons = {}, QJsonObject addonFeatures = {})
{
    SessionProfile p;
    p.fetchedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    for (const auto& k : permissions)
        p.permissions.insert(k);
    ModuleAccess m;
    m.businessType = std::move(businessType);
    m.featureFlags = std::move(flags);
    m.addons = std::move(addons);
    m.addonFeatures = std::move(addonFeatures);
    return AccessControl(m, p);
}

} // namespace brovan::test
