#pragma once

#include "core/database/app_database.h"

#include <QString>
#include <functional>

namespace brovan {

// One live query per name for the life of a database: the first call makes it (owned
// by the database), later calls give the same object, so every reader of a shared
// stream (the settings row, the default slabs) watches one query.
template <class T>
LiveQuery<T>* sharedWatch(AppDatabase& db, const QString& name, std::function<T(DbConnection&)> fn)
{
    // Only sharedWatch names children so, and each name with one type.
    const QString objectName = QStringLiteral("shared:") + name;
    if (auto* existing = db.findChild<LiveQueryBase*>(objectName, Qt::FindDirectChildrenOnly))
        return static_cast<LiveQuery<T>*>(existing);
    auto* q = new LiveQuery<T>(&db, std::move(fn), &db);
    q->setObjectName(objectName);
    q->start();
    return q;
}

} // namespace brovan
