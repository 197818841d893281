/*
 * Turns the server's payroll answers into DTOs and the DTOs into maps for the page, and sends
 * payroll changes. A read passes through ApiClient::unwrap and then a fromJson, which is strict
 * about a period's year and month and lenient about its amounts. Generate, bonus, pay and reverse
 * go through MoneyWrites under a key made from the action and the month or period, while approve,
 * delete and line corrections go straight to ApiClient. Pay and reverse share periodWrite, which
 * may read the period again to settle a refused resend. Translated labels and page names are
 * chosen in toVariant, so a kept DTO can follow a switch of language.
 */
#include "features/hr/data/payroll_api.h"

#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/api_client.h"
#include "core/network/json_put.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "core/utils/rounding.h"
#include "features/hr/data/hr_money.h"

#include <cmath>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace payroll_api {

// Payroll's lenient number: the rules of every HR answer.
double payrollNum(const QJsonValue& v)
{
    return HrMoney::hrNum(v);
}

// A missing key arrives as undefined and throws here, so a period never silently gets year 0. A
// number sent as text, such as "2025", is refused too, while 7.9 is cut to 7.
int payrollStrictInt(const QJsonValue& v, const QString& what)
{
    if (!v.isDouble())
        throw JsonFormatError(what + u" is not a number"_s);
    return Rounding::truncatedInt(v.toDouble());
}

// Undefined is caught before textForm, so a period without an "id" or "status" carries the text
// "null". A test for an empty string does not detect that case.
QString textOrNull(const QJsonValue& v)
{
    return v.isUndefined() ? u"null"_s : JsonRead::textForm(v);
}

// The employee's name and Bengali name; the page chooses between them when it shows
// them, as a read is kept across a switch of language.
std::pair<QString, QString> namesOf(const QJsonObject& employee)
{
    // A null or missing Bengali name becomes an empty string here and never reaches looseText.
    const QJsonValue bn = employee.value(u"fullNameBn"_s);
    return {JsonRead::looseText(employee.value(u"fullName"_s)),
        bn.isNull() || bn.isUndefined() ? QString() : JsonRead::looseText(bn)};
}

// Labels with a key are translated at the time of this call, so calling toVariant again after a
// language switch gives new labels. A line without a key shows the label it carries.
QVariantList linesVariant(const std::vector<PayslipLine>& lines)
{
    QVariantList out;
    for (const PayslipLine& l : lines)
        out << QVariantMap{{u"label"_s, l.labelKey.isEmpty() ? l.label : Localization::instance().t(l.labelKey)},
            {u"amount"_s, l.amount}};
    return out;
}

} // namespace payroll_api

using namespace payroll_api;

// A year or month that is not a number throws, and listPeriods does not catch it: one such period
// fails the whole list.
PayrollPeriodDto PayrollPeriodDto::fromJson(const QJsonObject& o)
{
    PayrollPeriodDto p;
    p.id = textOrNull(o.value(u"id"_s));
    p.year = payrollStrictInt(o.value(u"year"_s), u"year"_s);
    p.month = payrollStrictInt(o.value(u"month"_s), u"month"_s);
    p.status = textOrNull(o.value(u"status"_s));
    p.totalGross = payrollNum(o.value(u"totalGross"_s));
    p.totalDeductions = payrollNum(o.value(u"totalDeductions"_s));
    p.totalNet = payrollNum(o.value(u"totalNet"_s));
    return p;
}

// The two flags are derived from the status at this moment. "paid" gives isPosted true and
// isReversed false, "reversed" gives the opposite, and a status such as "draft" gives false for
// both.
QVariantMap PayrollPeriodDto::toVariant() const
{
    return {{u"id"_s, id}, {u"year"_s, year}, {u"month"_s, month}, {u"status"_s, status}, {u"totalGross"_s, totalGross},
        {u"totalDeductions"_s, totalDeductions}, {u"totalNet"_s, totalNet}, {u"isPosted"_s, isPosted()},
        {u"isReversed"_s, isReversed()}};
}

PayrollItemDto PayrollItemDto::fromJson(const QJsonObject& o)
{
    PayrollItemDto i;
    i.id = JsonRead::textForm(o.value(u"id"_s));
    i.employeeId = JsonRead::textForm(o.value(u"employeeId"_s));
    // The targets must stand in the order namesOf returns, plain name first and Bengali name
    // second. Both are QString, so a swap would still compile.
    std::tie(i.employeeName, i.employeeNameBn) = namesOf(JsonRead::objectOrEmpty(o.value(u"employee"_s), u"employee"_s));
    i.providentFund = payrollNum(o.value(u"providentFund"_s));
    i.otherAllowances = payrollNum(o.value(u"otherAllowances"_s));
    i.otherDeductions = payrollNum(o.value(u"otherDeductions"_s));
    i.netSalary = payrollNum(o.value(u"netSalary"_s));
    return i;
}

// "employeeName" is the choice for the current language. Both source names go along so that
// withPageName can choose again from the map alone, without the DTO.
QVariantMap PayrollItemDto::toVariant() const
{
    return {{u"id"_s, id}, {u"employeeId"_s, employeeId}, {u"employeeName"_s, pageName(employeeName, employeeNameBn)},
        {u"fullName"_s, employeeName}, {u"fullNameBn"_s, employeeNameBn}, {u"providentFund"_s, providentFund}, {u"otherAllowances"_s, otherAllowances},
        {u"otherDeductions"_s, otherDeductions}, {u"netSalary"_s, netSalary}};
}

PayrollPeriodDetailDto PayrollPeriodDetailDto::fromJson(const QJsonObject& o)
{
    PayrollPeriodDetailDto d;
    // The period's own fields sit beside "items" in the same object, so the whole object is handed
    // to the period's reader.
    d.period = PayrollPeriodDto::fromJson(o);
    for (const QJsonValue& v : JsonRead::listOrEmpty(o.value(u"items"_s), u"items"_s))
        d.items.push_back(PayrollItemDto::fromJson(JsonRead::object(v, u"payroll line"_s)));
    return d;
}

QVariantMap PayrollPeriodDetailDto::toVariant() const
{
    // The period's map is the base and the lines are added to it, so the page finds the totals and
    // the items at one level.
    QVariantMap m = period.toVariant();
    QVariantList list;
    for (const PayrollItemDto& i : items)
        list << i.toVariant();
    m.insert(u"items"_s, list);
    return m;
}

std::vector<PayslipLine> PayslipDto::lines(const QJsonValue& v, bool earnings)
{
    static const std::pair<const char16_t*, const char16_t*> kEarnings[] = {
        {u"basicSalary", u"ui_hr.labels.basic_salary"},
        {u"houseRentAllowance", u"ui_hr.labels.house_rent"},
        {u"medicalAllowance", u"ui_hr.labels.medical"},
        {u"transportAllowance", u"ui_hr.labels.transport"},
        {u"otherAllowances", u"ui_hr.labels.other_allowances"},
        {u"overtimeAmount", u"ui_hr.labels.overtime"},
        {u"grossSalary", u"ui_hr.labels.gross_salary"},
    };
    static const std::pair<const char16_t*, const char16_t*> kDeductions[] = {
        {u"incomeTax", u"ui_hr.labels.income_tax"},
        {u"providentFund", u"ui_hr.labels.provident_fund"},
        {u"otherDeductions", u"ui_hr.labels.other_deductions"},
        {u"totalDeductions", u"ui_hr.labels.total_deductions"},
    };
    // Null, a missing key or a value of another kind gives no lines instead of an error, so the
    // rest of the payslip is still read.
    if (!v.isObject())
        return {};
    // An overtimeAmount of 0 is dropped, but a grossSalary of 0 stays, because the totals are kept
    // whatever their value.
    const auto keep = [](const QString& key, double amount) {
        return amount != 0 || key == u"grossSalary"_s || key == u"totalDeductions"_s;
    };
    using Labels = std::span<const std::pair<const char16_t*, const char16_t*>>;
    // The two tables differ in length, so both branches are made spans first. Bare arrays in the
    // conditional would decay to pointers and lose their lengths.
    return HrMoney::labelledAmounts(v.toObject(), earnings ? Labels(kEarnings) : Labels(kDeductions), keep);
}

PayslipDto PayslipDto::fromJson(const QJsonObject& o, const QStringList& attendanceOrder)
{
    PayslipDto p;
    const QJsonObject period = JsonRead::objectOrEmpty(o.value(u"period"_s), u"period"_s);
    const QJsonObject employee = JsonRead::objectOrEmpty(o.value(u"employee"_s), u"employee"_s);
    const QJsonObject attendance = JsonRead::objectOrEmpty(o.value(u"attendance"_s), u"attendance"_s);
    // Unlike a period's, this year and month go through the lenient reader before the cut, so they
    // do not pass the strict check of payrollStrictInt.
    p.year = Rounding::truncatedInt(payrollNum(period.value(u"year"_s)));
    p.month = Rounding::truncatedInt(payrollNum(period.value(u"month"_s)));
    p.status = JsonRead::looseText(period.value(u"status"_s));
    std::tie(p.employeeName, p.employeeNameBn) = namesOf(employee);
    p.employeeNumber = JsonRead::looseText(employee.value(u"employeeNumber"_s));
    p.designation = JsonRead::looseText(employee.value(u"designation"_s));
    p.department = JsonRead::looseText(employee.value(u"department"_s));
    p.earnings = lines(o.value(u"earnings"_s), true);
    p.deductions = lines(o.value(u"deductions"_s), false);
    p.netSalary = payrollNum(o.value(u"netSalary"_s));
    // QJsonObject iterates by key; the server's order is that of the answer's text, read
    // from it by the caller. Names it misses follow in key order.
    QStringList keys;
    // Names that the object lacks and repeated names are skipped. With the order present, absent,
    // present and an object holding absent, late and present, this loop gives present, absent, and
    // the next one adds late.
    for (const QString& k : attendanceOrder)
        if (attendance.contains(k) && !keys.contains(k))
            keys << k;
    // With the default empty order this loop supplies every name, sorted by key.
    for (auto it = attendance.begin(); it != attendance.end(); ++it)
        if (!keys.contains(it.key()))
            keys << it.key();
    for (const QString& k : keys)
        p.attendance.append({k, HrMoney::hrWhole(attendance.value(k))});
    p.workingDays = payrollNum(o.value(u"workingDays"_s));
    p.payableDays = payrollNum(o.value(u"payableDays"_s));
    return p;
}

QVariantMap PayslipDto::toVariant() const
{
    // A list of small maps keeps the order of the counts. One QVariantMap keyed by name would sort
    // them again.
    QVariantList att;
    for (const auto& [k, n] : attendance)
        att << QVariantMap{{u"key"_s, k}, {u"count"_s, n}};
    return {{u"year"_s, year}, {u"month"_s, month}, {u"status"_s, status},
        {u"employeeName"_s, pageName(employeeName, employeeNameBn)}, {u"fullName"_s, employeeName},
        {u"fullNameBn"_s, employeeNameBn}, {u"employeeNumber"_s, employeeNumber}, {u"designation"_s, designation}, {u"department"_s, department},
        {u"earnings"_s, linesVariant(earnings)}, {u"deductions"_s, linesVariant(deductions)},
        {u"netSalary"_s, netSalary}, {u"attendance"_s, att}, {u"workingDays"_s, workingDays},
        {u"payableDays"_s, payableDays}};
}

// A figure of 0 is a value given and differs from an unset one, so a correction can bring an
// allowance down to zero.
QJsonObject PayrollItemChange::body() const
{
    QJsonObject b;
    insertIfSet(b, u"otherAllowances"_s, otherAllowances);
    insertIfSet(b, u"otherDeductions"_s, otherDeductions);
    insertIfSet(b, u"providentFund"_s, providentFund);
    return b;
}

QJsonObject PayrollApi::bonusBody(
    int year, int month, double percentOfBasic, std::optional<double> minServiceMonths, const QString& notes)
{
    // Year, month and percentage are sent every time. Empty notes are left out of the body, not
    // sent as an empty text.
    QJsonObject b{{u"year"_s, year}, {u"month"_s, month}, {u"percentOfBasic"_s, percentOfBasic}};
    insertIfSet(b, u"minServiceMonths"_s, minServiceMonths);
    if (!notes.isEmpty())
        b.insert(u"notes"_s, notes);
    return b;
}

// March 2025 gives "payroll-generate|2025-3", the month without a leading zero. A kept write is
// found by this exact text, so a new format would no longer match writes already kept.
QString PayrollApi::generateKey(int year, int month)
{
    return u"payroll-generate|%1-%2"_s.arg(year).arg(month);
}
// The key holds the month but not the percentage, so bonuses of 50 and 100 percent for one month
// share it. Its prefix keeps it apart from the monthly run of the same month.
QString PayrollApi::bonusKey(int year, int month)
{
    return u"payroll-bonus|%1-%2"_s.arg(year).arg(month);
}
// Pay and reverse have different prefixes, so a payment in doubt does not count as a reversal in
// doubt for the same period.
QString PayrollApi::payKey(const QString& periodId)
{
    return u"payroll-pay|"_s + periodId;
}
QString PayrollApi::reverseKey(const QString& periodId)
{
    return u"payroll-reverse|"_s + periodId;
}

QCoro::Task<std::vector<PayrollPeriodDto>> PayrollApi::listPeriods() const
{
    const QJsonValue v = ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr/payroll"_s));
    // A null answer throws as well: no periods must come as an empty list.
    if (!v.isArray())
        throw JsonFormatError(u"payroll periods is not a list"_s);
    std::vector<PayrollPeriodDto> out;
    for (const QJsonValue& e : v.toArray())
        out.push_back(PayrollPeriodDto::fromJson(JsonRead::object(e, u"payroll period"_s)));
    co_return out;
}

// The id is taken by value because the coroutine suspends, and a reference could outlive the
// caller's string. The other coroutines here do the same.
QCoro::Task<PayrollPeriodDetailDto> PayrollApi::getPeriod(QString id) const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr/payroll/"_s + pathSegment(id));
    co_return PayrollPeriodDetailDto::fromJson(JsonRead::object(ApiClient::unwrap(r), u"payroll period"_s));
}

QCoro::Task<PayrollPeriodDto> PayrollApi::generate(int year, int month) const
{
    // The lambda posts the body it is handed, not one built from year and month, because on a
    // resend MoneyWrites must be able to supply the kept body with its request id.
    auto outcome = co_await MoneyWrites::send<ApiResponse>(generateKey(year, month),
        QJsonObject{{u"year"_s, year}, {u"month"_s, month}},
        [](QJsonObject body) { return ApiClient::instance().postData(u"/hr/payroll"_s, body); });
    co_return PayrollPeriodDto::fromJson(JsonRead::object(ApiClient::unwrap(outcome.answer), u"payroll period"_s));
}

QCoro::Task<PayrollPeriodDto> PayrollApi::bonus(
    int year, int month, double percentOfBasic, std::optional<double> minServiceMonths, QString notes) const
{
    auto outcome = co_await MoneyWrites::send<ApiResponse>(bonusKey(year, month),
        bonusBody(year, month, percentOfBasic, minServiceMonths, notes),
        [](QJsonObject body) { return ApiClient::instance().postData(u"/hr/payroll/bonus"_s, body); });
    co_return PayrollPeriodDto::fromJson(JsonRead::object(ApiClient::unwrap(outcome.answer), u"payroll period"_s));
}

// Sent without a MoneyWrites key, so no doubtful state is tracked for it and a failure goes
// straight to the caller.
QCoro::Task<> PayrollApi::approve(QString id) const
{
    co_await ApiClient::instance().postData(u"/hr/payroll/"_s + pathSegment(id) + u"/approve"_s);
}

// A payroll money write of one period, settled. Its failure passes, except a refused
// resend of a write that was in doubt (another device moved the period meanwhile): the
// attempt whose answer was lost may have done it, and the period as the server holds
// it now says which (in `doneStatus`: done).
QCoro::Task<> PayrollApi::periodWrite(QString id, QString key, QString action, QJsonObject body, QString doneStatus) const
{
    // Asked before the send because the question concerns an earlier attempt. Asked afterwards,
    // the answer would be about this one.
    const bool wasInDoubt = MoneyWrites::inDoubt(key);
    const QString path = u"/hr/payroll/"_s + pathSegment(id) + u'/' + action;
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the check below has to await getPeriod.
    std::exception_ptr failure;
    try {
        co_await MoneyWrites::send<ApiResponse>(
            key, std::move(body), [path](QJsonObject b) { return ApiClient::instance().postData(path, b); });
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // Suppose the answer to a pay was lost and the resend is refused: a period now "paid" counts
    // as success, while one still "approved" passes the refusal on. A first attempt's refusal, or
    // a failure that is no refusal, is rethrown without this read. If the read itself fails, its
    // failure reaches the caller in place of the refusal.
    if (wasInDoubt && MoneyWrites::isRefusal(failure)) {
        const PayrollPeriodDetailDto now = co_await getPeriod(id);
        if (now.period.status == doneStatus)
            co_return;
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> PayrollApi::pay(QString id, QString paymentMethod) const
{
    return periodWrite(id, payKey(id), u"pay"_s, QJsonObject{{u"paymentMethod"_s, paymentMethod}}, u"paid"_s);
}

QCoro::Task<> PayrollApi::reverse(QString id, std::optional<QString> reason) const
{
    // Without a reason the body still has the key, holding an explicit null.
    return periodWrite(id, reverseKey(id), u"reverse"_s,
        QJsonObject{{u"reason"_s, reason ? QJsonValue(*reason) : QJsonValue(QJsonValue::Null)}}, u"reversed"_s);
}

QCoro::Task<> PayrollApi::deletePeriod(QString id) const
{
    co_await ApiClient::instance().deleteData(u"/hr/payroll/"_s + pathSegment(id));
}

QCoro::Task<> PayrollApi::updateItem(QString itemId, PayrollItemChange change) const
{
    co_await ApiClient::instance().patchData(u"/hr/payroll/items/"_s + pathSegment(itemId), change.body());
}

QCoro::Task<PayslipDto> PayrollApi::payslip(QString periodId, QString employeeId) const
{
    const ApiResponse r = co_await ApiClient::instance().getData(
        u"/hr/payroll/"_s + pathSegment(periodId) + u"/payslip/"_s + pathSegment(employeeId));
    // The key order is read from the raw text, which still has any "data" wrapper that unwrap
    // removes. The path to "attendance" therefore starts with "data" exactly when the body has
    // that key.
    const bool enveloped = r.body.isObject() && r.body.toObject().contains(u"data"_s);
    co_return PayslipDto::fromJson(JsonRead::object(ApiClient::unwrap(r), u"payslip"_s),
        JsonRead::keysInTextOrder(r.raw, enveloped ? QStringList{u"data"_s, u"attendance"_s} : QStringList{u"attendance"_s}));
}

// Works on its own copy and overwrites "employeeName". The map must hold "fullName" and
// "fullNameBn", as those of PayrollItemDto and PayslipDto do, otherwise pageName receives empty
// strings.
QVariantMap withPageName(QVariantMap m)
{
    m.insert(u"employeeName"_s, pageName(m.value(u"fullName"_s).toString(), m.value(u"fullNameBn"_s).toString()));
    return m;
}

} // namespace brovan
