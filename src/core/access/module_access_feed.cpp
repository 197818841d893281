#include "core/access/module_access_feed.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/generated/system.g.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
ModuleAccess moduleAccessOfRow(const std::optional<AppSetting>& row)
{
    if (!row)
        return ModuleAccess::fromRaw(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return ModuleAccess::fromRaw(row->addonFeatures, row->addons, row->businessType, row->featureFlags);
}

void watchSettingsRow(AppDatabase* db)
{
    // Owned by the database: it ends with it.
    auto* row = db->watchQuery<std::optional<AppSetting>>(
        [](DbConnection& c) { return c.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s); }, db);
    QObject::connect(row, &LiveQueryBase::changed, row,
        [row] { AccessControlProvider::setModuleAccess(moduleAccessOfRow(row->value())); });
}
} // namespace

void ModuleAccessFeed::follow(AppDatabase& db)
{
    if (db.state() == AppDatabase::State::Open) {
        watchSettingsRow(&db);
        return;
    }
    AppDatabase* target = &db;
    QObject::connect(target, &AppDatabase::opened, target, [target] { watchSettingsRow(target); },
        Qt::SingleShotConnection);
}

} // namespace brovan
