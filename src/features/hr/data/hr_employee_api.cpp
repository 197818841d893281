/*
 * Turns HR requests into calls on the shared ApiClient and the JSON answers into plain structs. A
 * read builds its path or query, awaits the client, strips the envelope with ApiClient::unwrap and
 * hands the rest to a fromJson or listOf, which take texts and dates from the HrRead helpers and
 * numbers from HrMoney. A write builds a JSON body, awaits the client and drops the answer, so an
 * exception is its one sign of failure. The methods keep nothing between calls; what a later call
 * needs, such as the check-in time at check-out, the caller has to pass again.
 */
#include "features/hr/data/hr_employee_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_money.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_employee_api {

// Only the id goes through pathSegment. The tail is appended as it stands and must bring its own
// slash: "/terminate" gives "/hr/employees/", the id, then "/terminate".
QString employeePath(const QString& id, const QString& tail = QString())
{
    return u"/hr/employees/"_s + pathSegment(id) + tail;
}

// "fullNameBn", else "fullName".
QString nameOf(const QJsonObject& employee)
{
    const QJsonValue bn = employee.value(u"fullNameBn"_s);
    // Absent and null are the two cases that move on to "fullName"; an empty "fullNameBn" counts
    // as present and gives an empty name.
    if (!bn.isNull() && !bn.isUndefined())
        return JsonRead::textForm(bn);
    return HrRead::text(employee, u"fullName"_s, QString());
}

} // namespace hr_employee_api

using namespace hr_employee_api;

QString HrRead::text(const QJsonObject& o, const QString& key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    // QJsonObject::value gives Undefined for an absent key, which isNull() does not report, so
    // both tests are needed.
    if (v.isNull() || v.isUndefined())
        return fallback;
    return JsonRead::textForm(v);
}

QDateTime HrRead::dateOrNow(const QJsonObject& o, const QString& key)
{
    const QDateTime d = Fmt::parse(o.value(key).toVariant());
    // The fallback is the moment of reading, so the same undated record read twice gets two
    // different dates.
    return d.isValid() ? d : QDateTime::currentDateTime();
}

// Unlike text(), this keeps "no value" apart from a real text, for callers that must tell a
// missing field from one that says "null".
std::optional<QString> HrRead::textOrNone(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return JsonRead::textForm(v);
}

QList<QPair<QString, qint64>> HrRead::counts(const QJsonValue& v, const QString& what)
{
    QList<QPair<QString, qint64>> out;
    // Held in a local because the loop needs begin and end of one and the same object.
    const QJsonObject o = JsonRead::objectOrEmpty(v, what);
    for (auto it = o.begin(); it != o.end(); ++it)
        out.append({it.key(), HrMoney::hrWhole(it.value())});
    return out;
}

SalaryRevisionDto SalaryRevisionDto::fromJson(const QJsonObject& o)
{
    SalaryRevisionDto d;
    // No fallback is passed, so a record without an id carries the text "null", not an empty
    // string.
    d.id = HrRead::text(o, u"id"_s);
    d.effectiveDate = HrRead::dateOrNow(o, u"effectiveDate"_s);
    d.previousGross = HrMoney::hrNum(o.value(u"previousGross"_s));
    d.newGross = HrMoney::hrNum(o.value(u"newGross"_s));
    d.reason = HrRead::textOrNone(o, u"reason"_s);
    return d;
}

FinalSettlementDto FinalSettlementDto::fromJson(const QJsonObject& o)
{
    // Pairs a field of the answer with the translation key of its label; a new settlement amount
    // needs a row here to be among the lines.
    static const std::pair<const char16_t*, const char16_t*> rows[] = {
        {u"gratuity", u"ui_hr.labels.gratuity"},
        {u"leaveEncashment", u"ui_hr.labels.leave_encashment"},
        {u"unpaidSalary", u"ui_hr.labels.unpaid_salary"},
        {u"noticePay", u"ui_hr.labels.notice_pay"},
        {u"advanceDeduction", u"ui_hr.labels.advance_deduction"},
        {u"outstandingAdvance", u"ui_hr.labels.outstanding_advance"},
        {u"totalEarnings", u"ui_hr.labels.total_earnings"},
        {u"totalDeductions", u"ui_hr.labels.total_deductions"},
    };
    FinalSettlementDto d;
    d.lines = HrMoney::labelledAmounts(o, rows);
    // The first of the three keys that is present and not null wins, even when it holds 0. With
    // netPayable null, netSettlement 1200 and total 1500 the result is 1200; with none of them it
    // stays 0.
    for (const QString& k : {u"netPayable"_s, u"netSettlement"_s, u"total"_s}) {
        const QJsonValue v = o.value(k);
        if (!v.isNull() && !v.isUndefined()) {
            d.netPayable = HrMoney::hrNum(v);
            break;
        }
    }
    return d;
}

std::optional<LinkedUserDto> LinkedUserDto::fromJson(const QJsonValue& unwrapped)
{
    if (!unwrapped.isObject())
        return std::nullopt;
    const QJsonObject o = unwrapped.toObject();
    // Read with textOrNone because text() would turn a missing id into "null" and report a linked
    // user who does not exist.
    const auto id = HrRead::textOrNone(o, u"id"_s);
    if (!id)
        return std::nullopt;
    LinkedUserDto d;
    d.id = *id;
    d.email = HrRead::text(o, u"email"_s, QString());
    d.fullName = HrRead::text(o, u"fullName"_s, QString());
    // Only a literal false makes the user inactive; an absent field, null or 0 leaves the user
    // active.
    d.isActive = o.value(u"isActive"_s) != QJsonValue(false);
    return d;
}

LeaveBalanceDto LeaveBalanceDto::fromJson(const QJsonObject& o)
{
    LeaveBalanceDto d;
    d.leaveType = HrRead::text(o, u"leaveType"_s, QString());
    d.entitled = HrMoney::hrNum(o.value(u"entitled"_s));
    d.remaining = HrMoney::hrNum(o.value(u"remaining"_s));
    // The opposite default to isActive: only a literal true counts, so an absent field reads as
    // not accrued.
    d.accrued = o.value(u"accrued"_s) == QJsonValue(true);
    return d;
}

std::vector<LeaveBalanceDto> LeaveBalanceDto::listOf(const QJsonValue& unwrapped)
{
    return HrRead::listOf<LeaveBalanceDto>(unwrapped);
}

MyHrDto MyHrDto::fromJson(const QJsonValue& unwrapped)
{
    // The outer value must be an object or the read fails, while the parts inside go through the
    // OrEmpty readers, so a record without payslips or balances still loads.
    const QJsonObject o = JsonRead::object(unwrapped, u"HR record"_s);
    const QJsonObject employee = JsonRead::objectOrEmpty(o.value(u"employee"_s), u"employee"_s);
    MyHrDto d;
    d.id = HrRead::text(employee, u"id"_s, QString());
    d.name = nameOf(employee);
    d.designation = HrRead::text(employee, u"designation"_s, QString());
    d.attendance = HrRead::counts(o.value(u"attendance"_s), u"attendance"_s);
    for (const QJsonObject& b : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"leaveBalance"_s), u"leaveBalance"_s)))
        d.leaveBalance.push_back(LeaveBalanceDto::fromJson(b));
    for (const QJsonObject& p : JsonRead::objects(JsonRead::listOrEmpty(o.value(u"payslips"_s), u"payslips"_s)))
        d.payslips.push_back({HrMoney::hrWhole(p.value(u"year"_s)), HrMoney::hrWhole(p.value(u"month"_s)),
            HrRead::text(p, u"status"_s, QString()), HrMoney::hrNum(p.value(u"net"_s))});
    return d;
}

MyHrProfile MyHrProfile::fromJson(const QJsonValue& unwrapped)
{
    const QJsonObject o = JsonRead::object(unwrapped, u"HR record"_s);
    const QJsonObject employee = JsonRead::objectOrEmpty(o.value(u"employee"_s), u"employee"_s);
    // Reads the id without a fallback, so a missing one becomes "null" here but an empty text in
    // MyHrDto.
    return MyHrProfile{HrRead::text(employee, u"id"_s), nameOf(employee)};
}

AttendanceSummaryDto AttendanceSummaryDto::fromJson(const QJsonValue& unwrapped)
{
    const QJsonObject o = JsonRead::object(unwrapped, u"attendance summary"_s);
    return AttendanceSummaryDto{HrRead::counts(o.value(u"summary"_s), u"summary"_s)};
}

// The arguments are taken by value, here and in the other coroutines, because the frame must own
// them across the suspension; a reference could outlive the caller's object.
QCoro::Task<> HrEmployeeApi::updateEmployee(QString id, QJsonObject fields) const
{
    co_await ApiClient::instance().patchData(employeePath(id), fields);
}

QCoro::Task<> HrEmployeeApi::terminate(QString id, QDate date) const
{
    co_await ApiClient::instance().postData(
        employeePath(id, u"/terminate"_s), QJsonObject{{u"terminateDate"_s, Fmt::isoDate(date)}});
}

// An answer that is not a list gives an empty history, which the caller cannot tell from an
// employee without revisions.
QCoro::Task<std::vector<SalaryRevisionDto>> HrEmployeeApi::salaryHistory(QString id) const
{
    co_return HrRead::listOf<SalaryRevisionDto>(
        ApiClient::unwrap(co_await ApiClient::instance().getData(employeePath(id, u"/salary-history"_s))));
}

QCoro::Task<FinalSettlementDto> HrEmployeeApi::finalSettlement(QString id) const
{
    const QJsonValue body = ApiClient::unwrap(co_await ApiClient::instance().getData(employeePath(id, u"/final-settlement"_s)));
    // Stricter than salaryHistory: an answer that is not an object throws instead of giving a
    // settlement of zeros.
    co_return FinalSettlementDto::fromJson(JsonRead::object(body, u"final settlement"_s));
}

QCoro::Task<> HrEmployeeApi::linkUser(QString id) const
{
    // The key is sent with an explicit null rather than left out. The method takes no user id, so
    // it cannot attach a login.
    co_await ApiClient::instance().postData(employeePath(id, u"/link-user"_s), QJsonObject{{u"userId"_s, QJsonValue::Null}});
}

QCoro::Task<std::optional<LinkedUserDto>> HrEmployeeApi::linkedUser(QString id) const
{
    co_return LinkedUserDto::fromJson(ApiClient::unwrap(co_await ApiClient::instance().getData(employeePath(id, u"/linked-user"_s))));
}

QCoro::Task<MyHrDto> HrEmployeeApi::me() const
{
    // Asks the same address as AttendanceApi::myProfile, but a 404 reaches the caller as an error
    // here.
    co_return MyHrDto::fromJson(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/me"_s)));
}

QJsonObject HrEmployeeApi::leaveBody(const QString& employeeId, const QString& leaveType, QDate start, QDate end,
    const std::optional<QString>& reason)
{
    QJsonObject body{{u"employeeId"_s, employeeId}, {u"leaveType"_s, leaveType}, {u"startDate"_s, Fmt::isoDate(start)},
        {u"endDate"_s, Fmt::isoDate(end)}};
    // An empty reason is treated like none and the key is left out; a reason of blanks only is
    // still sent.
    if (reason && !reason->isEmpty())
        body.insert(u"reason"_s, *reason);
    return body;
}

QCoro::Task<> HrEmployeeApi::applyLeave(QString employeeId, QString leaveType, QDate start, QDate end,
    std::optional<QString> reason) const
{
    co_await ApiClient::instance().postData(u"/hr/leaves"_s, leaveBody(employeeId, leaveType, start, end, reason));
}

QJsonObject AttendanceApi::checkInBody(const QString& employeeId, const QString& date, const QString& checkIn,
    const std::optional<GeoPosition>& position)
{
    QJsonObject body{{u"employeeId"_s, employeeId}, {u"date"_s, date}, {u"status"_s, u"present"_s},
        {u"checkIn"_s, checkIn}, {u"source"_s, u"mobile"_s}};
    // Both coordinates go in together or not at all; without a position the check-in is still
    // sent.
    if (position) {
        body.insert(u"checkInLat"_s, position->latitude);
        body.insert(u"checkInLng"_s, position->longitude);
    }
    return body;
}

// Repeats the check-in time beside the check-out time, because this goes to the same address as a
// check-in and carries the whole day's entry. No position is sent.
QJsonObject AttendanceApi::checkOutBody(
    const QString& employeeId, const QString& date, const QString& checkIn, const QString& checkOut)
{
    return QJsonObject{{u"employeeId"_s, employeeId}, {u"date"_s, date}, {u"status"_s, u"present"_s},
        {u"checkIn"_s, checkIn}, {u"checkOut"_s, checkOut}, {u"source"_s, u"mobile"_s}};
}

QCoro::Task<> AttendanceApi::checkIn(QString employeeId, QString date, QString checkIn, std::optional<GeoPosition> position) const
{
    co_await ApiClient::instance().postData(u"/hr/attendance"_s, checkInBody(employeeId, date, checkIn, position));
}

QCoro::Task<> AttendanceApi::checkOut(QString employeeId, QString date, QString checkIn, QString checkOut) const
{
    co_await ApiClient::instance().postData(u"/hr/attendance"_s, checkOutBody(employeeId, date, checkIn, checkOut));
}

QCoro::Task<std::optional<MyHrProfile>> AttendanceApi::myProfile() const
{
    // Declared outside the try so that the answer outlives it; an optional lets it start without a
    // response.
    std::optional<ApiResponse> answer;
    try {
        answer = co_await ApiClient::instance().getData(u"/hr/me"_s);
    } catch (const ApiError& e) {
        // Only a 404 is an expected outcome; other errors, such as a 500 or no connection, are
        // rethrown unchanged so they are not mistaken for "no employee".
        if (e.status() == 404)
            co_return std::nullopt;
        throw;
    }
    co_return MyHrProfile::fromJson(ApiClient::unwrap(*answer));
}

QCoro::Task<std::vector<LeaveBalanceDto>> HrAttendanceExtrasApi::leaveBalance(QString employeeId, int year) const
{
    QUrlQuery q;
    q.addQueryItem(u"employeeId"_s, employeeId);
    q.addQueryItem(u"year"_s, QString::number(year));
    co_return LeaveBalanceDto::listOf(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/leaves/balance"_s, q)));
}

// Month comes before year, and both are int, so swapped arguments would compile. March 2025 is
// summary(id, 3, 2025) and sends year=2025 and month=3, without a leading zero.
QCoro::Task<AttendanceSummaryDto> HrAttendanceExtrasApi::summary(QString employeeId, int month, int year) const
{
    QUrlQuery q;
    q.addQueryItem(u"employeeId"_s, employeeId);
    q.addQueryItem(u"year"_s, QString::number(year));
    q.addQueryItem(u"month"_s, QString::number(month));
    co_return AttendanceSummaryDto::fromJson(
        ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/attendance/summary"_s, q)));
}

// A status the server adds needs a row here; until then its raw word is what the user sees.
QString attendanceStatusLabel(const QString& status)
{
    return HrMoney::labelOf(status,
        {{u"present", u"ui_hr.labels.att_present"}, {u"absent", u"ui_hr.labels.att_absent"},
            {u"half_day", u"ui_hr.labels.att_half_day"}, {u"on_leave", u"ui_hr.labels.att_on_leave"},
            {u"holiday", u"ui_hr.labels.att_holiday"}, {u"total", u"ui_hr.labels.att_total"}},
        status);
}

QString leaveTypeLabel(const QString& leaveType)
{
    // The leave type is passed twice: first as the word to look up, last as the text for a word
    // without a row.
    return HrMoney::labelOf(leaveType,
        {{u"annual", u"ui_hr.labels.leave_annual"}, {u"sick", u"ui_hr.labels.leave_sick"},
            {u"casual", u"ui_hr.labels.leave_casual"}, {u"maternity", u"ui_hr.labels.leave_maternity"},
            {u"unpaid", u"ui_hr.labels.leave_unpaid"}},
        leaveType);
}

} // namespace brovan
