#pragma once

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"

#include <QString>

namespace brovan {

// A repository's watch of the current database, shared under `name`: made by `watch` on
// the first ask and handed to every screen that asks after it (see sharedQuery).
template <class Repository, class Query>
Query* sharedRepositoryWatch(const QString& name, Query* (Repository::*watch)(QObject*) const)
{
    return sharedQuery(databaseProvider(), name,
        [watch](QObject* parent) { return (Repository(databaseProvider()).*watch)(parent); });
}

} // namespace brovan
