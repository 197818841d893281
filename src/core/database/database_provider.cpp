#include "core/database/database_provider.h"

#include "core/database/app_database.h"
#include "core/database/db_epoch.h"

namespace brovan {

namespace {
std::unique_ptr<AppDatabase>& slot()
{
    static std::unique_ptr<AppDatabase> db;
    return db;
}
} // namespace

AppDatabase& databaseProvider()
{
    auto& db = slot();
    if (!db)
        db = std::make_unique<AppDatabase>();
    return *db;
}

void setDatabaseForTests(std::unique_ptr<AppDatabase> db)
{
    slot() = std::move(db);
    DbEpoch::advance();
}

void resetDatabaseForTests()
{
    slot().reset();
    DbEpoch::advance();
}

} // namespace brovan
