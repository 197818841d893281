#pragma once

#include "core/access/access_control_provider.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"

#include <QString>
#include <QVariantMap>
#include <vector>

namespace brovan {

// What the attendance and leave screens' controllers share among themselves.
namespace hr_attendance_controllers {

inline bool rosterCan(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

// The rows of a live list once it has them.
template <typename T>
const std::vector<T>* liveRows(LiveQueryBase* q)
{
    if (!q || !q->isReady())
        return nullptr;
    return &static_cast<LiveQuery<std::vector<T>>*>(q)->value();
}

inline QString trText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

} // namespace hr_attendance_controllers

} // namespace brovan
