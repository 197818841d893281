#pragma once

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"

#include <QString>

namespace brovan {

// The shared query `name` of the process-wide database, made on the first call by one
// watch of a repository over that database (ExpenseRepository::watchExpenses): every
// reader of the stream watches that one query.
template <class Repository, class Rows>
LiveQuery<Rows>* sharedRepositoryQuery(const QString& name, LiveQuery<Rows>* (Repository::*watch)(QObject*) const)
{
    AppDatabase& db = databaseProvider();
    return sharedQuery(db, name, [&db, watch](QObject* parent) { return (Repository(db).*watch)(parent); });
}

} // namespace brovan
