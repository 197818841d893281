#pragma once

#include "core/database/generated/system.g.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>

namespace brovan {

class AppDatabase;
class DbConnection;

// The one local settings row (id 1) and its way to the server. A save writes the
// present columns of the record and queues one "Settings" UPDATE in the same
// transaction, so a failed write queues nothing and a failed queueing writes nothing.
// The payload carries only the members of the columns the save wrote, read back from
// the stored row: the server's PATCH leaves every other key alone, so a company name or
// tax value changed online meanwhile is not put back by this device's older copy.
class SettingsRepository {
public:
    explicit SettingsRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<std::optional<AppSetting>> getSettings() const;
    // Writes row 1 (inserted with its defaults for what the record leaves out when it
    // is missing) and queues the payload; gives the row as stored.
    QCoro::Task<AppSetting> updateSettings(AppSettingsCompanion record) const;
    static AppSetting updateSettings(DbConnection& c, const AppSettingsCompanion& record);

    // The members of the written columns, with the stored values. The stock switches
    // travel as "preventNegativeStock" and "lowStockAlertEnabled", the keys the
    // settings pull reads back. Columns that never travel (logo, language, module
    // switches, scope key) are left out.
    static QJsonObject payloadOf(const AppSetting& row, const AppSettingsCompanion& written);

private:
    AppDatabase* m_db;
};

// The thin service the screens save through.
class SettingsService {
public:
    explicit SettingsService(SettingsRepository repository) : m_repository(repository) { }
    QCoro::Task<AppSetting> save(AppSettingsCompanion record) const { return m_repository.updateSettings(std::move(record)); }

private:
    SettingsRepository m_repository;
};

// Over the process-wide database (the one the database provider holds at the call, so a
// test's replacement is followed).
SettingsRepository settingsRepositoryProvider();
SettingsService settingsServiceProvider();

} // namespace brovan
