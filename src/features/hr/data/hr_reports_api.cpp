/*
 * Fetches HR reports from the server and turns their JSON bodies into plain structs for display.
 * Each request awaits the answer, unwraps it, requires an object as its body and hands that to the
 * matching fromJson. The parsers share small helpers that pick the first usable key, read rows and
 * read totals. Totals are taken as the server sends them and are not summed from the rows, so the
 * two can differ. Nothing is kept between calls.
 */
#include "features/hr/data/hr_reports_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/utils/code_text.h"
#include "features/hr/data/hr_money.h"

#include <QUrlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_reports_api {

double repNum(const QJsonValue& v)
{
    return HrMoney::hrNum(v);
}
// The first of the keys that is present and not null, as text.
QString firstText(const QJsonObject& o, std::initializer_list<const char16_t*> keys, const QString& fallback = {})
{
    // Only an absent or null key moves the search on. An empty text counts as present, so keys
    // later in the list are then not looked at.
    for (const char16_t* k : keys) {
        const QJsonValue v = o.value(QString::fromUtf16(k));
        if (!v.isNull() && !v.isUndefined())
            return JsonRead::looseText(v);
    }
    return fallback;
}
QJsonValue firstValue(const QJsonObject& o, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* k : keys) {
        const QJsonValue v = o.value(QString::fromUtf16(k));
        if (!v.isNull() && !v.isUndefined())
            return v;
    }
    // A default QJsonValue is null, so callers can test the result with isNull or read it as the
    // number 0.
    return {};
}
QList<QJsonObject> rowsOf(const QJsonObject& o, const QString& key)
{
    return JsonRead::objects(JsonRead::listOrEmpty(o.value(key), key));
}
QJsonObject totalsOf(const QJsonObject& o)
{
    return JsonRead::objectOrEmpty(o.value(u"totals"_s), u"totals"_s);
}
QJsonObject reportBody(const ApiResponse& r, const QString& what)
{
    // Unwrapping comes first, as the report is the content inside the response and not the
    // response itself.
    return JsonRead::object(ApiClient::unwrap(r), what);
}

} // namespace hr_reports_api

using namespace hr_reports_api;

SalaryRegisterDto SalaryRegisterDto::fromJson(const QJsonObject& o)
{
    SalaryRegisterDto d;
    // The braces fill SalaryRegisterRow by position, so their order must follow the struct's
    // fields. The Bengali name is preferred and the other name is used only when it is absent or
    // null.
    for (const QJsonObject& r : rowsOf(o, u"rows"_s))
        d.rows.push_back({JsonRead::looseText(r.value(u"employeeNumber"_s)), firstText(r, {u"fullNameBn", u"fullName"}),
            JsonRead::looseText(r.value(u"department"_s)), repNum(r.value(u"gross"_s)), repNum(r.value(u"netSalary"_s))});
    const QJsonObject t = totalsOf(o);
    d.gross = repNum(t.value(u"gross"_s));
    d.netSalary = repNum(t.value(u"netSalary"_s));
    d.incomeTax = repNum(t.value(u"incomeTax"_s));
    d.providentFund = repNum(t.value(u"providentFund"_s));
    return d;
}

QString DisbursementDto::fallbackLabelKey(const QString& key)
{
    return textOfCode(key, {{u"bank", u"ui_hr.labels.method_bank"}, {u"mobile", u"ui_hr.labels.mobile_banking"},
                               {u"cash", u"ui_hr.labels.method_cash"}});
}

QString DisbursementDto::fallbackLabel(const QString& key)
{
    const QString labelKey = fallbackLabelKey(key);
    // An empty label key means the code has no translation, and the raw code is then the label.
    return labelKey.isEmpty() ? key : Localization::instance().t(labelKey);
}

DisbursementDto DisbursementDto::fromJson(const QJsonObject& o)
{
    DisbursementDto d;
    for (const QJsonObject& g : rowsOf(o, u"groups"_s)) {
        DisbursementGroup group;
        const QJsonValue bn = g.value(u"labelBn"_s);
        // A label from the server decides both fields: it is shown as given and labelKey stays
        // empty, so a change of language does not replace it. Without one, key "bank" gives the
        // translated text and labelKey "ui_hr.labels.method_bank", while an unlisted key such as
        // "card" gives the label "card" and an empty labelKey.
        const bool named = !bn.isNull() && !bn.isUndefined();
        const QString key = named ? QString() : JsonRead::looseText(g.value(u"key"_s));
        group.label = named ? JsonRead::looseText(bn) : fallbackLabel(key);
        group.labelKey = named ? QString() : fallbackLabelKey(key);
        // The account is the bank account number when there is one, else the mobile banking
        // number. The amount is netSalary, or amount when netSalary is absent or null.
        for (const QJsonObject& r : rowsOf(g, u"rows"_s))
            group.rows.push_back({firstText(r, {u"fullNameBn", u"fullName", u"name"}),
                firstText(r, {u"bankAccountNumber", u"mobileBankingNumber"}),
                repNum(firstValue(r, {u"netSalary", u"amount"}))});
        group.total = repNum(g.value(u"total"_s));
        d.groups.push_back(std::move(group));
    }
    d.grandTotal = repNum(o.value(u"grandTotal"_s));
    return d;
}

MusterRollDto MusterRollDto::fromJson(const QJsonObject& o)
{
    MusterRollDto d;
    d.workingDays = HrMoney::hrWhole(o.value(u"workingDays"_s));
    for (const QJsonObject& e : rowsOf(o, u"employees"_s)) {
        const QJsonValue summary = e.value(u"summary"_s);
        // The counts may sit in a nested summary or directly on the employee, so without a summary
        // the employee object itself is read. A summary that is present must be an object.
        const QJsonObject counts
            = (summary.isNull() || summary.isUndefined()) ? e : JsonRead::object(summary, u"summary"_s);
        // Name and number come from the employee, the day counts from `counts`. Leave days are
        // looked up as on_leave first, then onLeave.
        d.employees.push_back({firstText(e, {u"fullNameBn", u"fullName", u"name"}),
            JsonRead::looseText(e.value(u"employeeNumber"_s)), repNum(counts.value(u"present"_s)),
            repNum(counts.value(u"absent"_s)), repNum(firstValue(counts, {u"on_leave", u"onLeave"}))});
    }
    return d;
}

DepartmentCostDto DepartmentCostDto::fromJson(const QJsonObject& o)
{
    DepartmentCostDto d;
    const QString otherKey = u"ui_hr.labels.other"_s;
    for (const QJsonObject& r : rowsOf(o, u"rows"_s)) {
        const QJsonValue named = firstValue(r, {u"department", u"name"});
        // A row without department or name stands for everyone outside a department. It gets the
        // translated "other" label and keeps that label's key; a named row has an empty key, so
        // its name is left as it is.
        const bool other = named.isNull() || named.isUndefined();
        d.rows.push_back({other ? Localization::instance().t(otherKey) : JsonRead::looseText(named),
            other ? otherKey : QString(), repNum(r.value(u"gross"_s)), repNum(r.value(u"employerPf"_s))});
    }
    const QJsonObject t = totalsOf(o);
    d.gross = repNum(t.value(u"gross"_s));
    d.net = repNum(t.value(u"net"_s));
    return d;
}

HeadcountDto HeadcountDto::fromJson(const QJsonObject& o)
{
    HeadcountDto d;
    // Headcounts are whole people, so fractions are cut off. The attrition rate below is read as a
    // double to keep its decimals.
    for (const QJsonObject& r : rowsOf(o, u"rows"_s))
        d.rows.push_back({HrMoney::hrWhole(r.value(u"month"_s)), HrMoney::hrWhole(r.value(u"opening"_s)),
            HrMoney::hrWhole(r.value(u"joined"_s)), HrMoney::hrWhole(r.value(u"left"_s)),
            HrMoney::hrWhole(r.value(u"closing"_s))});
    const QJsonObject t = totalsOf(o);
    d.joined = HrMoney::hrWhole(t.value(u"joined"_s));
    d.left = HrMoney::hrWhole(t.value(u"left"_s));
    d.closing = HrMoney::hrWhole(t.value(u"closing"_s));
    d.attritionRate = repNum(t.value(u"attritionRate"_s));
    return d;
}

QCoro::Task<SalaryRegisterDto> HrReportsApi::salaryRegister(QString periodId) const
{
    // The period id becomes part of the URL path, so it goes through pathSegment rather than being
    // joined as it is.
    const ApiResponse r
        = co_await ApiClient::instance().getData(u"/hr/reports/salary-register/"_s + pathSegment(periodId));
    co_return SalaryRegisterDto::fromJson(reportBody(r, u"salary register"_s));
}

QCoro::Task<DisbursementDto> HrReportsApi::disbursement(QString periodId) const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr/reports/disbursement/"_s + pathSegment(periodId));
    co_return DisbursementDto::fromJson(reportBody(r, u"disbursement"_s));
}

QCoro::Task<MusterRollDto> HrReportsApi::musterRoll(int month, int year) const
{
    QUrlQuery q;
    q.addQueryItem(u"year"_s, QString::number(year));
    q.addQueryItem(u"month"_s, QString::number(month));
    // The body is parsed only after the awaited answer has arrived, and a failure in unwrapping or
    // parsing reaches whoever awaits this task.
    co_return MusterRollDto::fromJson(
        reportBody(co_await ApiClient::instance().getData(u"/hr/reports/muster-roll"_s, q), u"muster roll"_s));
}

QCoro::Task<DepartmentCostDto> HrReportsApi::departmentCost(int months) const
{
    QUrlQuery q;
    q.addQueryItem(u"months"_s, QString::number(months));
    // The conversion runs on the finished answer, so the caller gets a complete report or the
    // failure, not a partly filled one.
    co_return DepartmentCostDto::fromJson(
        reportBody(co_await ApiClient::instance().getData(u"/hr/reports/department-cost"_s, q), u"department cost"_s));
}

QCoro::Task<HeadcountDto> HrReportsApi::headcount(int year) const
{
    QUrlQuery q;
    q.addQueryItem(u"year"_s, QString::number(year));
    co_return HeadcountDto::fromJson(
        reportBody(co_await ApiClient::instance().getData(u"/hr/reports/headcount"_s, q), u"headcount"_s));
}

} // namespace brovan
