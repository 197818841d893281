#include "features/settings/data/settings_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace settings_repository {

QJsonValue textOrNull(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace settings_repository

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
        written.id = qint64(1);
        if (t.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s))
            t.update(written, u"id = 1"_s);
        else
            t.insert(written);
        const AppSetting row = t.selectOne(AppSettingsTable(), u"WHERE id = 1"_s);
        const QJsonObject payload = payloadOf(row, written);
        if (!payload.isEmpty())
            SyncHelpers::enqueueUpdate(t, u"Settings"_s, 1, payload);
        return row;
    });
}

QJsonObject SettingsRepository::payloadOf(const AppSetting& row, const AppSettingsCompanion& w)
{
    using settings_repository::textOrNull;
    QJsonObject p;
    if (w.companyName.present())
        p.insert(u"name"_s, row.companyName);
    if (w.businessType.present())
        p.insert(u"businessType"_s, row.businessType);
    if (w.tradeType.present())
        p.insert(u"tradeType"_s, row.tradeType);
    if (w.phone.present())
        p.insert(u"phone"_s, textOrNull(row.phone));
    if (w.email.present())
        p.insert(u"email"_s, textOrNull(row.email));
    if (w.website.present())
        p.insert(u"website"_s, textOrNull(row.website));
    if (w.address.present())
        p.insert(u"address"_s, textOrNull(row.address));
    if (w.currency.present())
        p.insert(u"currency"_s, row.currency);
    if (w.dateFormat.present())
        p.insert(u"dateFormat"_s, row.dateFormat);
    if (w.timeFormat.present())
        p.insert(u"timeFormat"_s, row.timeFormat);
    if (w.fiscalYearStartMonth.present())
        p.insert(u"fiscalYearStartMonth"_s, qint64(row.fiscalYearStartMonth));
    if (w.tinNumber.present())
        p.insert(u"tinNumber"_s, textOrNull(row.tinNumber));
    if (w.binNumber.present())
        p.insert(u"binNumber"_s, textOrNull(row.binNumber));
    if (w.tradeLicense.present())
        p.insert(u"tradeLicense"_s, textOrNull(row.tradeLicense));
    if (w.taxEnabled.present())
        p.insert(u"taxEnabled"_s, row.taxEnabled);
    if (w.defaultVatRate.present())
        p.insert(u"defaultVatRate"_s, row.defaultVatRate);
    if (w.invoicePrefix.present())
        p.insert(u"invoicePrefix"_s, row.invoicePrefix);
    if (w.invoiceTerms.present())
        p.insert(u"invoiceTerms"_s, textOrNull(row.invoiceTerms));
    if (w.preventNegativeStock.present())
        p.insert(u"preventNegativeStock"_s, row.preventNegativeStock);
    if (w.lowStockAlertEnabled.present())
        p.insert(u"lowStockAlertEnabled"_s, row.lowStockAlertEnabled);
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
