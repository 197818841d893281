/*
 * Gives readers the settings row as a live query, which sharedWatch looks up by database and key.
 */
#include "core/database/app_settings_stream.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AppSettingsStream* appSettingsStream(AppDatabase& db)
{
    // The read captures nothing and uses only the connection passed in.
    return sharedWatch<std::optional<AppSetting>>(db, u"appSettings"_s,
        [](DbConnection& c) { return c.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s); });
}

AppSettingsStream* appSettingsStreamProvider()
{
    return appSettingsStream(databaseProvider());
}

} // namespace brovan
