#include "features/dashboard/data/dashboard_kpi.h"

#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"

#include <QJsonArray>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The payload of an answer: its "data" when present and not null, else the body; an
// empty object for a body that is no object. Gives false when the payload is no object.
bool kpiPayload(const QJsonValue& body, QJsonObject& out)
{
    if (!body.isObject()) {
        out = {};
        return true;
    }
    const QJsonObject o = body.toObject();
    const QJsonValue data = o.value(u"data"_s);
    if (data.isUndefined() || data.isNull()) {
        out = o;
        return true;
    }
    if (!data.isObject())
        return false;
    out = data.toObject();
    return true;
}

// A text member or none; false when present and not text.
bool kpiText(const QJsonObject& o, const QString& key, QString& out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.clear();
        return true;
    }
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

// A list member: absent or null is empty, anything else but a list fails.
bool kpiList(const QJsonObject& o, const QString& key, QJsonArray& out)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out = {};
        return true;
    }
    if (!v.isArray())
        return false;
    out = v.toArray();
    return true;
}

// A count the server sends: beyond the integers (1e300) it is no count, and 0 as an
// unreadable one is, where a plain cast would be undefined.
qint64 kpiWhole(const QJsonValue& v) { return coerceInt(QJsonValue(std::trunc(coerceNum(v)))).value_or(0); }

} // namespace

QVariantMap DashboardKpi::toVariant() const
{
    QVariantList months;
    for (const auto& m : trend)
        months << QVariantMap{{u"month"_s, m.month}, {u"revenue"_s, m.revenue}, {u"expenses"_s, m.expenses}};
    QVariantList invoices;
    for (const auto& i : recentInvoices)
        invoices << QVariantMap{{u"id"_s, i.id}, {u"invoiceNumber"_s, i.invoiceNumber}, {u"totalAmount"_s, i.totalAmount},
            {u"status"_s, i.status}, {u"contactName"_s, i.contactName}};
    return {{u"receivable"_s, receivable}, {u"payable"_s, payable}, {u"cash"_s, cash}, {u"bank"_s, bank},
        {u"revenue"_s, revenue}, {u"expenses"_s, expenses}, {u"netProfit"_s, netProfit}, {u"todaySales"_s, todaySales},
        {u"todayCollection"_s, todayCollection}, {u"overdueCount"_s, overdueCount}, {u"overdueAmount"_s, overdueAmount},
        {u"pendingLeaveCount"_s, pendingLeaveCount}, {u"trend"_s, months}, {u"recentInvoices"_s, invoices}};
}

std::optional<DashboardKpi> parseDashboardKpi(const QJsonValue& fullBody, const QJsonValue& summaryBody)
{
    QJsonObject full;
    QJsonObject summary;
    if (!kpiPayload(fullBody, full) || !kpiPayload(summaryBody, summary))
        return std::nullopt;
    DashboardKpi k;
    k.receivable = coerceNum(full.value(u"arBalance"_s));
    k.payable = coerceNum(full.value(u"apBalance"_s));
    k.bank = coerceNum(summary.value(u"bankBalance"_s));
    k.cash = coerceNum(full.value(u"cashBalance"_s)) - k.bank;
    k.revenue = coerceNum(full.value(u"revenue"_s));
    k.expenses = coerceNum(full.value(u"expenses"_s));
    k.netProfit = coerceNum(full.value(u"netProfit"_s));
    const QJsonValue today = full.value(u"today"_s);
    if (today.isObject()) {
        k.todaySales = coerceNum(today.toObject().value(u"sales"_s));
        k.todayCollection = coerceNum(today.toObject().value(u"collection"_s));
    }
    k.overdueCount = kpiWhole(full.value(u"overdueCount"_s));
    k.overdueAmount = coerceNum(full.value(u"overdueAmount"_s));
    k.pendingLeaveCount = kpiWhole(full.value(u"pendingLeaveCount"_s));
    QJsonArray trend;
    QJsonArray invoices;
    if (!kpiList(full, u"trendData"_s, trend) || !kpiList(full, u"recentInvoices"_s, invoices))
        return std::nullopt;
    for (const QJsonValue& v : trend) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        DashboardTrendMonth m;
        if (!kpiText(o, u"month"_s, m.month))
            return std::nullopt;
        m.revenue = coerceNum(o.value(u"revenue"_s));
        m.expenses = coerceNum(o.value(u"expenses"_s));
        k.trend << m;
    }
    for (const QJsonValue& v : invoices) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        DashboardRecentInvoice i;
        if (!kpiText(o, u"id"_s, i.id) || !kpiText(o, u"invoiceNumber"_s, i.invoiceNumber)
            || !kpiText(o, u"status"_s, i.status))
            return std::nullopt;
        i.totalAmount = coerceNum(o.value(u"totalAmount"_s));
        const QJsonValue contact = o.value(u"contact"_s);
        if (contact.isObject() && !kpiText(contact.toObject(), u"name"_s, i.contactName))
            return std::nullopt;
        if (i.contactName.isEmpty())
            i.contactName = u"Walk-in"_s;
        k.recentInvoices << i;
    }
    return k;
}

QCoro::Task<std::optional<DashboardKpi>> fetchDashboardKpi(ApiClient& client)
{
    if (TokenStore::accessToken().value_or(QString()).isEmpty())
        co_return std::nullopt;
    std::optional<DashboardKpi> out;
    try {
        // One after the other: the summary is asked only once the full answer is in.
        const ApiResponse full = co_await client.getData(u"/accounting/reports/dashboard-full"_s);
        const ApiResponse summary = co_await client.getData(u"/accounting/reports/dashboard-summary"_s);
        out = parseDashboardKpi(full.body, summary.body);
    } catch (const std::exception&) {
        out.reset();
    }
    co_return out;
}

} // namespace brovan
