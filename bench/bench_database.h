#pragma once

// A database file of its own for each measurement: a new scope names a new file.

#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "platform/platform.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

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

// Platform services of a measurement: folders under dir, secrets and preferences in
// memory.
inline void prepareBenchPlatform(const QString& dir)
{
    Platform::setDirectories(Directories::under(dir));
    Platform::directories().ensureExist();
    Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
    Platform::setPreferences(std::make_shared<MemoryPreferences>());
}

// The 95th percentile and the median of timings (0 for none).
inline double p95Of(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}
inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace brovan::bench
