#pragma once

#include "core/database/generated/system.g.h"
#include "core/database/live_query.h"

#include <optional>

namespace brovan {

class AppDatabase;

using AppSettingsStream = LiveQuery<std::optional<AppSetting>>;

// The live settings row (none before the row exists) of a database: one query per
// database, made on first use and owned by the database, shared by every reader (the
// module access, the sales cart's price mode, the settings screens).
AppSettingsStream* appSettingsStream(AppDatabase& db);
// The same over the process-wide database. Its first use opens the database, so call
// it only while a session names its company.
AppSettingsStream* appSettingsStreamProvider();
// The name the sales side reads it by: the same object.
inline AppSettingsStream* settingsStreamProvider()
{
    return appSettingsStreamProvider();
}

} // namespace brovan
