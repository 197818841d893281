#pragma once

// A database file of its own for each measurement: a new scope names a new file.

#include "core/database/app_database.h"
#include "core/database/db_scope.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

namespace brovan::bench {

inline std::unique_ptr<AppDatabase> openFreshDatabase(int serial)
{
    using namespace Qt::Literals::StringLiterals;
    const QString tenant = u"bench-"_s + QString::number(serial);
    setDbScopeInputsSource([tenant] { return DbScopeInputs{u"https://bench.test/api"_s, tenant}; });
    auto db = std::make_unique<AppDatabase>();
    QCoro::waitFor(db->ensureOpen());
    return db;
}

} // namespace brovan::bench
