#include "features/dashboard/data/dashboard_kpi.h"

#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/network/json_read.h"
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
    // A list member that is no list, or a text member that is no text, gives no record.
    try {
        const QJsonArray trend = JsonRead::listOrEmpty(full.value(u"trendData"_s), u"trendData"_s);
        const QJsonArray invoices = JsonRead::listOrEmpty(full.value(u"recentInvoices"_s), u"recentInvoices"_s);
        for (const QJsonObject& o : JsonRead::objects(trend)) {
            DashboardTrendMonth m;
            m.month = JsonRead::text(o, u"month"_s);
            m.revenue = coerceNum(o.value(u"revenue"_s));
            m.expenses = coerceNum(o.value(u"expenses"_s));
            k.trend << m;
        }
        for (const QJsonObject& o : JsonRead::objects(invoices)) {
            DashboardRecentInvoice i;
            i.id = JsonRead::text(o, u"id"_s);
            i.invoiceNumber = JsonRead::text(o, u"invoiceNumber"_s);
            i.status = JsonRead::text(o, u"status"_s);
            i.totalAmount = coerceNum(o.value(u"totalAmount"_s));
            const QJsonValue contact = o.value(u"contact"_s);
            if (contact.isObject())
                i.contactName = JsonRead::text(contact.toObject(), u"name"_s);
            if (i.contactName.isEmpty())
                i.contactName = u"Walk-in"_s;
            k.recentInvoices << i;
        }
    } catch (const JsonFormatError&) {
        return std::nullopt;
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
