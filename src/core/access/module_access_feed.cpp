/*
 * Pushes the settings row of a database into AccessControlProvider as a ModuleAccess, once when
 * the row is already loaded and again at each change signal. When the database is not open yet,
 * the wiring waits for its opened signal.
 */
#include "core/access/module_access_feed.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/app_settings_stream.h"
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
    // The database's one settings stream, which ends with it.
    auto* row = appSettingsStream(*db);
    // The stream is also the connection's context, so the raw pointer in the lambda cannot outlive
    // it.
    QObject::connect(row, &LiveQueryBase::changed, row,
        [row] { AccessControlProvider::setModuleAccess(moduleAccessOfRow(row->value())); });
    // The connection hears only later changes; a row that was ready before it must be pushed here.
    if (row->isReady())
        AccessControlProvider::setModuleAccess(moduleAccessOfRow(row->value()));
}
} // namespace

void ModuleAccessFeed::follow(AppDatabase& db)
{
    if (db.state() == AppDatabase::State::Open) {
        watchSettingsRow(&db);
        return;
    }
    AppDatabase* target = &db;
    // Single-shot, because a second opened signal would connect the stream again and push each
    // change twice.
    QObject::connect(target, &AppDatabase::opened, target, [target] { watchSettingsRow(target); },
        Qt::SingleShotConnection);
}

} // namespace brovan
