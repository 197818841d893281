/*
 * Reads and changes shifts and holidays over HTTP, and reads the HR settings. Each call awaits the
 * shared ApiClient; those that return data unwrap the answer and hand it to a fromJson, while
 * updates and deletes drop theirs, so a caller wanting the new state must list again. The fromJson
 * functions decide what a missing field means, and flags differ in this: some are off unless the
 * server says true, others on unless it says false.
 */
#include "features/hr/data/hr_config_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_money.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ShiftDto ShiftDto::fromJson(const QJsonObject& o)
{
    ShiftDto d;
    d.id = HrRead::text(o, u"id"_s);
    d.name = HrRead::text(o, u"name"_s, QString());
    d.nameBn = HrRead::textOrNone(o, u"nameBn"_s);
    d.startTime = HrRead::text(o, u"startTime"_s, QString());
    d.endTime = HrRead::text(o, u"endTime"_s, QString());
    d.graceMinutes = HrMoney::hrWhole(o.value(u"graceMinutes"_s));
    d.halfDayAfterMinutes = HrMoney::hrWhole(o.value(u"halfDayAfterMinutes"_s));
    // The two flags default in opposite ways. Only a JSON true makes a shift the default, and only
    // a JSON false makes it inactive, so a shift sent without either key is active and not the
    // default; a text "true" or the number 1 counts as missing.
    d.isDefault = o.value(u"isDefault"_s) == QJsonValue(true);
    d.isActive = o.value(u"isActive"_s) != QJsonValue(false);
    return d;
}

HolidayDto HolidayDto::fromJson(const QJsonObject& o)
{
    HolidayDto d;
    d.id = HrRead::text(o, u"id"_s);
    d.date = HrRead::dateOrNow(o, u"date"_s);
    d.name = HrRead::text(o, u"name"_s, QString());
    d.nameBn = HrRead::textOrNone(o, u"nameBn"_s);
    return d;
}

HrSettingsDto HrSettingsDto::fromJson(const QJsonValue& unwrapped)
{
    const QJsonObject o = JsonRead::object(unwrapped, u"HR settings"_s);
    HrSettingsDto d;
    const QJsonValue weekend = o.value(u"weekendDays"_s);
    // Missing or null keeps the struct's default of 5 and 6, Friday and Saturday in the order of
    // kWeekdayNames. An empty list is an answer of its own and leaves no weekend days.
    if (!weekend.isNull() && !weekend.isUndefined()) {
        // Without the clear, the server's days would be added to the defaults: [0] would give 5,
        // 6, 0.
        d.weekendDays.clear();
        for (const QJsonValue& day : JsonRead::listOrEmpty(weekend, u"weekendDays"_s))
            d.weekendDays.append(Rounding::truncatedInt(HrMoney::hrNum(day)));
    }
    d.pfEmployeeRate = HrMoney::hrNum(o.value(u"pfEmployeeRate"_s));
    d.pfEmployerRate = HrMoney::hrNum(o.value(u"pfEmployerRate"_s));
    d.pfEmployerEnabled = o.value(u"pfEmployerEnabled"_s) == QJsonValue(true);
    d.otMultiplier = HrMoney::hrNum(o.value(u"otMultiplier"_s));
    d.standardHoursPerDay = HrMoney::hrNum(o.value(u"standardHoursPerDay"_s));
    const QJsonObject entitlements = o.value(u"leaveEntitlements"_s).toObject(); // not an object: empty
    // QJsonObject iterates by sorted key, so the list is in key order whatever order the server
    // wrote: "sick" then "casual" comes out as casual, sick.
    for (auto it = entitlements.begin(); it != entitlements.end(); ++it)
        d.leaveEntitlements.append({it.key(), HrMoney::hrNum(it.value())});
    // On unless the server sends false, so an answer without the key still enforces balances;
    // encashUnusedLeave below works the other way round.
    d.enforceLeaveBalance = o.value(u"enforceLeaveBalance"_s) != QJsonValue(false);
    d.gratuityDaysPerYear = HrMoney::hrNum(o.value(u"gratuityDaysPerYear"_s));
    d.gratuityMinYears = HrMoney::hrNum(o.value(u"gratuityMinYears"_s));
    d.encashUnusedLeave = o.value(u"encashUnusedLeave"_s) == QJsonValue(true);
    // A missing "tax", or one that is no object, becomes an empty object here, whose "enabled" is
    // undefined and so reads as off.
    d.taxEnabled = o.value(u"tax"_s).toObject().value(u"enabled"_s) == QJsonValue(true);
    return d;
}

QStringList kWeekdayNames()
{
    // The position in this list is the day number used in weekendDays, so the order of the keys
    // must stay: entry 0 is Sunday, entry 5 Friday.
    QStringList out;
    for (const char16_t* key : {u"ui_hr.labels.sunday", u"ui_hr.labels.monday", u"ui_hr.labels.tuesday",
             u"ui_hr.labels.wednesday", u"ui_hr.labels.thursday", u"ui_hr.labels.friday", u"ui_hr.labels.saturday"})
        out.append(Localization::instance().t(QString::fromUtf16(key)));
    return out;
}

QJsonObject HrConfigApi::shiftBody(const QString& name, const QString& startTime, const QString& endTime, int graceMinutes)
{
    // The half-day limit and the default flag are fixed, not left out. Passing this body to
    // updateShift would send that 0 and false as well, so an edit meant to keep them needs its own
    // fields.
    return QJsonObject{{u"name"_s, name}, {u"startTime"_s, startTime}, {u"endTime"_s, endTime},
        {u"graceMinutes"_s, graceMinutes}, {u"halfDayAfterMinutes"_s, 0}, {u"isDefault"_s, false}};
}

QCoro::Task<std::vector<ShiftDto>> HrConfigApi::listShifts() const
{
    // Asks for inactive shifts too, so a caller offering shifts to choose from has to check
    // isActive itself.
    QUrlQuery q;
    q.addQueryItem(u"includeInactive"_s, u"true"_s);
    co_return HrRead::listOf<ShiftDto>(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/shifts"_s, q)));
}

QCoro::Task<ShiftDto> HrConfigApi::createShift(QString name, QString startTime, QString endTime, int graceMinutes) const
{
    const ApiResponse r = co_await ApiClient::instance().postData(u"/hr/shifts"_s, shiftBody(name, startTime, endTime, graceMinutes));
    co_return ShiftDto::fromJson(JsonRead::object(ApiClient::unwrap(r), u"shift"_s));
}

QCoro::Task<> HrConfigApi::updateShift(QString id, QJsonObject fields) const
{
    // Only the keys in fields are sent, as the caller gave them; nothing is checked or filled in
    // here.
    co_await ApiClient::instance().patchData(u"/hr/shifts/"_s + pathSegment(id), fields);
}

QCoro::Task<> HrConfigApi::deleteShift(QString id) const
{
    co_await ApiClient::instance().deleteData(u"/hr/shifts/"_s + pathSegment(id));
}

QCoro::Task<std::vector<HolidayDto>> HrConfigApi::listHolidays(int year) const
{
    QUrlQuery q;
    q.addQueryItem(u"year"_s, QString::number(year));
    co_return HrRead::listOf<HolidayDto>(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/holidays"_s, q)));
}

QCoro::Task<HolidayDto> HrConfigApi::addHoliday(QDate date, QString name) const
{
    // The day goes out as a bare date, such as "2025-03-26", with no time or zone that could shift
    // it to a neighbouring day.
    const ApiResponse r = co_await ApiClient::instance().postData(
        u"/hr/holidays"_s, QJsonObject{{u"date"_s, Fmt::isoDate(date)}, {u"name"_s, name}});
    co_return HolidayDto::fromJson(JsonRead::object(ApiClient::unwrap(r), u"holiday"_s));
}

QCoro::Task<> HrConfigApi::deleteHoliday(QString id) const
{
    co_await ApiClient::instance().deleteData(u"/hr/holidays/"_s + pathSegment(id));
}

QCoro::Task<HrSettingsDto> HrConfigApi::settings() const
{
    co_return HrSettingsDto::fromJson(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/settings"_s)));
}

} // namespace brovan
