/*
 * Reads and saves the one local settings row, and turns each save into a partial payload queued
 * for the server. A record goes through one transaction: its id is set, the row is updated or
 * inserted, then read back, and the payload is picked from that stored row. A table of column
 * entries drives the pick, pairing a test on the record with a value from the row. A column
 * without an entry is therefore saved locally but not queued.
 */
#include "features/settings/data/settings_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Names of this file only (the build joins several files into one unit).
namespace settings_repository {

QJsonValue jsonOf(const QString& v) { return v; }
// An empty optional becomes an explicit null, so a column the save cleared still has its key in
// the payload.
QJsonValue jsonOf(const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue jsonOf(qint64 v) { return v; }
QJsonValue jsonOf(bool v) { return v; }
QJsonValue jsonOf(double v) { return v; }

// A column that travels: its key in the payload, whether the save wrote it, and its
// stored value.
struct TravellingColumn {
    QString key;
    bool (*written)(const AppSettingsCompanion&);
    QJsonValue (*stored)(const AppSetting&);
};

// The member pointers are template arguments rather than captures: lambdas that capture nothing
// convert to the plain function pointers the struct holds.
template <auto Written, auto Stored>
TravellingColumn travels(QString key)
{
    return {std::move(key), [](const AppSettingsCompanion& w) { return (w.*Written).present(); },
        [](const AppSetting& row) { return jsonOf(row.*Stored); }};
}

using W = AppSettingsCompanion;
using R = AppSetting;

// Both members of an entry must name the same column. The compiler does not check this, and a
// mismatch would send another column's value under the key.
const TravellingColumn travellingColumns[] = {
    travels<&W::companyName, &R::companyName>(u"name"_s),
    travels<&W::businessType, &R::businessType>(u"businessType"_s),
    travels<&W::tradeType, &R::tradeType>(u"tradeType"_s),
    travels<&W::phone, &R::phone>(u"phone"_s),
    travels<&W::email, &R::email>(u"email"_s),
    travels<&W::website, &R::website>(u"website"_s),
    travels<&W::address, &R::address>(u"address"_s),
    travels<&W::currency, &R::currency>(u"currency"_s),
    travels<&W::dateFormat, &R::dateFormat>(u"dateFormat"_s),
    travels<&W::timeFormat, &R::timeFormat>(u"timeFormat"_s),
    travels<&W::fiscalYearStartMonth, &R::fiscalYearStartMonth>(u"fiscalYearStartMonth"_s),
    travels<&W::tinNumber, &R::tinNumber>(u"tinNumber"_s),
    travels<&W::binNumber, &R::binNumber>(u"binNumber"_s),
    travels<&W::tradeLicense, &R::tradeLicense>(u"tradeLicense"_s),
    travels<&W::taxEnabled, &R::taxEnabled>(u"taxEnabled"_s),
    travels<&W::defaultVatRate, &R::defaultVatRate>(u"defaultVatRate"_s),
    travels<&W::invoicePrefix, &R::invoicePrefix>(u"invoicePrefix"_s),
    travels<&W::invoiceTerms, &R::invoiceTerms>(u"invoiceTerms"_s),
    travels<&W::preventNegativeStock, &R::preventNegativeStock>(u"preventNegativeStock"_s),
    travels<&W::lowStockAlertEnabled, &R::lowStockAlertEnabled>(u"lowStockAlertEnabled"_s),
};

} // namespace settings_repository

// Gives nothing until row 1 exists; reading does not create it.
QCoro::Task<std::optional<AppSetting>> SettingsRepository::getSettings() const
{
    co_return co_await m_db->run([](DbConnection& c) { return c.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s); });
}

QCoro::Task<AppSetting> SettingsRepository::updateSettings(AppSettingsCompanion record) const
{
    co_return co_await m_db->run([record = std::move(record)](DbConnection& c) { return updateSettings(c, record); });
}

AppSetting SettingsRepository::updateSettings(DbConnection& c, const AppSettingsCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        AppSettingsCompanion written = record;
        // Replaces whatever id the record carries, so an insert can only create row 1. The id has
        // no entry in the table and adds nothing to the payload.
        written.id = qint64(1);
        if (t.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s))
            t.update(written, u"id = 1"_s);
        else
            t.insert(written);
        const AppSetting row = t.selectOne(AppSettingsTable(), u"WHERE id = 1"_s);
        const QJsonObject payload = payloadOf(row, written);
        // Empty when the save touched only columns outside the table; the local write still
        // commits.
        if (!payload.isEmpty())
            SyncHelpers::enqueueUpdate(t, u"Settings"_s, 1, payload);
        return row;
    });
}

// A record with just currency and taxEnabled present gives exactly those two keys, whatever else
// the row holds.
QJsonObject SettingsRepository::payloadOf(const AppSetting& row, const AppSettingsCompanion& w)
{
    using namespace settings_repository;
    QJsonObject p;
    for (const TravellingColumn& column : travellingColumns)
        if (column.written(w))
            p.insert(column.key, column.stored(row));
    return p;
}

SettingsRepository settingsRepositoryProvider()
{
    return SettingsRepository(databaseProvider());
}

SettingsService settingsServiceProvider()
{
    return SettingsService(settingsRepositoryProvider());
}

} // namespace brovan
