/*
 * Holds HR values fetched from the server in one cache per kind and offers the writes that go with
 * them. A key starts with the digest of the current database scope, so the values of two companies
 * do not mix; keyParts() takes the rest apart again inside the fetchers. When the database
 * changes, each cache drops the entries of other scopes. The write actions at the end wait for the
 * server first, and where they refresh a held value they do so by invalidating its key afterwards.
 */
#include "features/hr/providers/hr_online_providers.h"

#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "features/hr/data/hr_config_api.h"
#include "features/hr/data/hr_employee_api.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_online_providers {

// The key after its scope: "<employee>" or "<employee>|<month>|<year>".
QStringList keyParts(const QString& key)
{
    // "D|E7|3|2024" loses its first field, the scope, and gives E7, 3 and 2024; "D|" gives one
    // empty text. The callers' value(i) yields an empty string for a part that is not there. This
    // relies on the scope digest having no '|' in it.
    return key.section(u'|', 1).split(u'|');
}

} // namespace hr_online_providers

using namespace hr_online_providers;

namespace HrOnlineProviders {

RemoteValueCache& salaryHistoryProvider()
{
    // Made at the first call and kept; later calls return the same cache, so watchers and
    // invalidations meet in it.
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrEmployeeApi{}.salaryHistory(keyParts(key).value(0)));
    });
    return *cache;
}

RemoteValueCache& finalSettlementProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrEmployeeApi{}.finalSettlement(keyParts(key).value(0)));
    });
    return *cache;
}

RemoteValueCache& linkedUserProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrEmployeeApi{}.linkedUser(keyParts(key).value(0)));
    });
    return *cache;
}

RemoteValueCache& myHrProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrEmployeeApi{}.me());
    });
    return *cache;
}

RemoteValueCache& leaveBalanceProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        // Index 2 is the year, and index 1, the month, is passed over: "D|E7|3|2024" asks for E7
        // and 2024.
        const QStringList p = keyParts(key);
        co_return QVariant::fromValue(co_await HrAttendanceExtrasApi{}.leaveBalance(p.value(0), p.value(2).toInt()));
    });
    return *cache;
}

RemoteValueCache& attendanceSummaryProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        const QStringList p = keyParts(key);
        co_return QVariant::fromValue(
            co_await HrAttendanceExtrasApi{}.summary(p.value(0), p.value(1).toInt(), p.value(2).toInt()));
    });
    return *cache;
}

RemoteValueCache& shiftsProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrConfigApi{}.listShifts());
    });
    return *cache;
}

RemoteValueCache& holidaysProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString key) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrConfigApi{}.listHolidays(keyParts(key).value(0).toInt()));
    });
    return *cache;
}

RemoteValueCache& hrSettingsProvider()
{
    static RemoteValueCache* cache = scopedServerValues([](QString) -> QCoro::Task<QVariant> {
        co_return QVariant::fromValue(co_await HrConfigApi{}.settings());
    });
    return *cache;
}

QString scopedKey(const QString& part)
{
    // The scope is read at each call, so a key has to be built when it is used; one kept across a
    // change of database still points at the former scope.
    return currentDbScope().digest() + u'|' + part;
}

RemoteValueCache* scopedServerValues(RemoteValueCache::Fetch fetch)
{
    auto* cache = new RemoteValueCache(RemoteValueCache::Keep::ReleasedWhenUnwatched, std::move(fetch));
    QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, cache, [cache] {
        // The empty part leaves "digest|" as the prefix. The bar belongs to the test: without it,
        // a digest that merely starts with the current one would match too.
        const QString scope = scopedKey(QString());
        cache->dropWhere([&scope](const QString& key) { return !key.startsWith(scope); });
    });
    return cache;
}

QString yearKey(int year)
{
    return scopedKey(QString::number(year));
}

QString employeeKey(const QString& employeeServerId)
{
    return scopedKey(employeeServerId);
}

QString myKey()
{
    return scopedKey(QString());
}

QString periodKey(const QString& employeeServerId, int month, int year)
{
    // Month before year: the fetchers read the parts by position, so the order must not change
    // here alone.
    return employeeKey(employeeServerId) + u'|' + QString::number(month) + u'|' + QString::number(year);
}

void resetForTests()
{
    // Naming a provider creates its cache if it is not there yet. The entries go, but the caches
    // stay, as references to them may be held.
    for (RemoteValueCache* c : {&salaryHistoryProvider(), &finalSettlementProvider(), &linkedUserProvider(), &myHrProvider(),
             &leaveBalanceProvider(), &attendanceSummaryProvider(), &shiftsProvider(), &holidaysProvider(),
             &hrSettingsProvider()})
        c->dropWhere([](const QString&) { return true; });
}

} // namespace HrOnlineProviders

// The actions live beside the values they refresh.
QCoro::Task<> HrEmployeeActions::updateEmployee(QString remoteId, QJsonObject fields) const
{
    co_await _api().updateEmployee(remoteId, fields);
}

QCoro::Task<> HrEmployeeActions::terminate(QString employeeId, QDate date) const
{
    co_await _api().terminate(employeeId, date);
    // Reached only if the call above did not throw, so a refused termination leaves the held
    // values alone.
    HrOnlineProviders::finalSettlementProvider().invalidate(HrOnlineProviders::employeeKey(employeeId));
    HrOnlineProviders::salaryHistoryProvider().invalidate(HrOnlineProviders::employeeKey(employeeId));
}

QCoro::Task<> HrEmployeeActions::linkUser(QString employeeId) const
{
    co_await _api().linkUser(employeeId);
    HrOnlineProviders::linkedUserProvider().invalidate(HrOnlineProviders::employeeKey(employeeId));
}

QCoro::Task<> HrEmployeeActions::applyLeave(QString employeeId, QString leaveType, QDate start, QDate end,
    std::optional<QString> reason) const
{
    co_await _api().applyLeave(employeeId, leaveType, start, end, reason);
    HrOnlineProviders::myHrProvider().invalidate(HrOnlineProviders::myKey());
}

HrConfigApi HrEmployeeActions::_config() const
{
    return {};
}

QCoro::Task<> HrEmployeeActions::createShift(QString name, QString startTime, QString endTime, int graceMinutes) const
{
    co_await _config().createShift(name, startTime, endTime, graceMinutes);
    HrOnlineProviders::shiftsProvider().invalidate(HrOnlineProviders::myKey());
}

QCoro::Task<> HrEmployeeActions::deleteShift(QString id) const
{
    co_await _config().deleteShift(id);
    HrOnlineProviders::shiftsProvider().invalidate(HrOnlineProviders::myKey());
}

QCoro::Task<> HrEmployeeActions::setShiftActive(QString id, bool active) const
{
    // Only the flag is sent; the shift's other fields are not part of the request.
    co_await _config().updateShift(id, QJsonObject{{u"isActive"_s, active}});
    HrOnlineProviders::shiftsProvider().invalidate(HrOnlineProviders::myKey());
}

QCoro::Task<> HrEmployeeActions::addHoliday(QDate date, QString name) const
{
    co_await _config().addHoliday(date, name);
    // The date picks the list to renew: 16 December 2024 renews the holidays of 2024 and no other
    // year.
    HrOnlineProviders::holidaysProvider().invalidate(HrOnlineProviders::yearKey(date.year()));
}

QCoro::Task<> HrEmployeeActions::deleteHoliday(QString id, int year) const
{
    co_await _config().deleteHoliday(id);
    // The id does not tell the year, so the caller has to pass the one whose list held the
    // holiday.
    HrOnlineProviders::holidaysProvider().invalidate(HrOnlineProviders::yearKey(year));
}

} // namespace brovan
