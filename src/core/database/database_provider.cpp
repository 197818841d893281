/*
 * Picks the database object the process works on: a lent pointer wins over the owned slot, which
 * is filled on the first request that finds it empty. The test functions change both, then advance
 * the epoch.
 */
#include "core/database/database_provider.h"
#include "core/database/database_lending.h"

#include "core/database/app_database.h"
#include "core/database/db_epoch.h"

namespace brovan {

namespace {
std::unique_ptr<AppDatabase>& slot()
{
    static std::unique_ptr<AppDatabase> db;
    return db;
}
AppDatabase*& lent()
{
    static AppDatabase* db = nullptr;
    return db;
}
} // namespace

AppDatabase& databaseProvider()
{
    if (AppDatabase* db = lent())
        return *db;
    auto& db = slot();
    if (!db)
        db = std::make_unique<AppDatabase>();
    return *db;
}

void setDatabaseForTests(std::unique_ptr<AppDatabase> db)
{
    lent() = nullptr;
    slot() = std::move(db);
    DbEpoch::advance();
}

void resetDatabaseForTests()
{
    lent() = nullptr;
    slot().reset();
    DbEpoch::advance();
}

void lendDatabaseForTests(AppDatabase* db)
{
    lent() = db;
    // Destroys the owned object, if any, so references to it from databaseProvider end here.
    slot().reset();
    DbEpoch::advance();
}

} // namespace brovan
