#pragma once

#include "core/database/app_database.h"

#include <QString>
#include <functional>

namespace brovan {

namespace detail {
inline QString sharedWatchObjectName(const QString& name)
{
    // Only the shared watches name children so, and each name with one type.
    return QStringLiteral("shared:") + name;
}
} // namespace detail

// The shared query of that name when one has been made; makes none.
inline LiveQueryBase* findSharedQuery(AppDatabase& db, const QString& name)
{
    return db.findChild<LiveQueryBase*>(detail::sharedWatchObjectName(name), Qt::FindDirectChildrenOnly);
}

// One live query per name for the life of a database, made by `make` (a repository's
// watch, given the database as its parent) on the first call; later calls give the same
// object, so every reader of a shared stream (the settings row, the default slabs)
// watches one query.
template <class Make>
auto sharedQuery(AppDatabase& db, const QString& name, Make make) -> decltype(make(static_cast<QObject*>(nullptr)))
{
    using Query = std::remove_pointer_t<decltype(make(static_cast<QObject*>(nullptr)))>;
    if (auto* existing = findSharedQuery(db, name))
        return static_cast<Query*>(existing);
    Query* q = make(&db);
    q->setObjectName(detail::sharedWatchObjectName(name));
    return q;
}

// The same over a read on the connection.
template <class T>
LiveQuery<T>* sharedWatch(AppDatabase& db, const QString& name, std::function<T(DbConnection&)> fn)
{
    return sharedQuery(db, name, [&db, &fn](QObject* parent) { return db.watchQuery<T>(std::move(fn), parent); });
}

// Runs the shared query of that name again now (a retry after a failure), when it
// exists; makes none.
inline void refreshSharedQuery(AppDatabase& db, const QString& name)
{
    if (auto* q = findSharedQuery(db, name))
        q->refresh();
}

} // namespace brovan
