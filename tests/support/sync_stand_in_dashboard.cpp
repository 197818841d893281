// The stand-in's dashboard figures and notifications feed. The figures are made from
// the invoices the stand-in holds (receivable, today's sales, the latest five, a
// six-month trend ending this month) and the balances the stand-in works out; the feed is a
// list kept in memory, seeded with three notices, marked read one by one or all at
// once, and the two checks add a notice each.
#include "support/sync_stand_in_dashboard.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <map>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

// The time is given as an age in minutes and turned into a UTC stamp when the notice is made, so
// the seeded notices look equally old on whatever day a test runs.
QJsonObject dashboardNotice(int id, const QString& type, const QString& title, const QString& message, bool read,
    qint64 minutesAgo)
{
    return {{u"id"_s, id}, {u"type"_s, type}, {u"title"_s, title}, {u"message"_s, message}, {u"isRead"_s, read},
        {u"createdAt"_s, QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODate)}};
}

// The flag tells a state the map has just created from one already filled, so the three starting
// notices are put in once per owner.
struct DashboardNotices {
    QJsonArray items;
    bool seeded = false;
};
// Guards the map below and the notices inside it. Both are function statics, built on first use,
// so no order of start-up between source files matters.
std::mutex& dashboardNoticesMutex()
{
    static std::mutex m;
    return m;
}
std::map<const void*, DashboardNotices>& dashboardNoticesByOwner()
{
    static std::map<const void*, DashboardNotices> m;
    return m;
}

} // namespace

void dashboardStandInForget(const void* owner)
{
    std::lock_guard lock(dashboardNoticesMutex());
    dashboardNoticesByOwner().erase(owner);
}

// The two callbacks run only for the dashboard paths, which return before the notices mutex is
// taken. Paths or methods it has no answer for give nullopt.
std::optional<ScriptedResponse> dashboardStandInAnswer(const void* owner, const RecordedRequest& request,
    const std::string& path, const DashboardInvoices& invoicesOf, const DashboardBalancesOf& balancesOf)
{
    const auto ok = [](const QJsonValue& data) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, data}}); };
    if (request.method == "GET" && path == "/accounting/reports/dashboard-full") {
        const auto invoices = invoicesOf();
        double receivable = 0;
        double revenue = 0;
        int overdue = 0;
        double overdueAmount = 0;
        QJsonArray recent;
        for (const auto& [id, body] : invoices) {
            // A counter sale stores its total as "totalAmount" alone; a purchase is no revenue.
            const double total = body.value(u"totalAmount"_s).toDouble(body.value(u"grandTotal"_s).toDouble());
            const double paid = body.value(u"paidAmount"_s).toDouble();
            const QString status = body.value(u"status"_s).toString();
            // Skipped before any sum, so voided, draft and purchase invoices count neither in the
            // revenue or overdue figures nor among the recent five.
            if (status == u"voided" || status == u"draft" || body.value(u"invoiceType"_s).toString() == u"purchase")
                continue;
            revenue += total;
            // The margin keeps rounding remainders from counting as debt: 100 with 99.996 paid is
            // not overdue. An overdue invoice of 500 with 200 paid adds one to the count and 300
            // to the amount.
            if (total - paid > 0.005 && status == u"overdue") {
                ++overdue;
                overdueAmount += total - paid;
            }
            // Takes the first five that pass the filter, in the order the callback delivers them;
            // nothing is sorted here.
            if (recent.size() < 5)
                recent.append(QJsonObject{{u"id"_s, QString::fromStdString(id)},
                    {u"invoiceNumber"_s, body.value(u"invoiceNumber"_s).toString()}, {u"totalAmount"_s, total},
                    {u"status"_s, status}, {u"contact"_s, QJsonObject{{u"name"_s, body.value(u"customerName"_s).toString()}}}});
        }
        QJsonArray trend;
        const QDate thisMonth = QDate::currentDate();
        // Runs from the oldest month to the current one. addMonths shortens the day where needed,
        // so 31 March less one month is still a day in February and no month is skipped.
        for (int back = 5; back >= 0; --back) {
            const QDate m = thisMonth.addMonths(-back);
            // Past months get made-up figures that depend on the month's number alone, so they
            // repeat from run to run: March gives 21 % 5 = 1 and 49000, June gives 42 % 5 = 2 and
            // 58000.
            const double r = back == 0 ? revenue : 40000 + 9000 * ((m.month() * 7) % 5);
            trend.append(QJsonObject{{u"month"_s, m.toString(u"yyyy-MM"_s)}, {u"revenue"_s, r}, {u"expenses"_s, r * 0.62}});
        }
        const DashboardBalances b = balancesOf();
        receivable = b.receivable;
        // Expenses and profit are fixed shares that add up to the revenue: 1000 gives 620 and 380.
        return ok(QJsonObject{{u"arBalance"_s, receivable}, {u"apBalance"_s, b.payable}, {u"cashBalance"_s, b.cash + b.bank},
            {u"revenue"_s, revenue}, {u"expenses"_s, revenue * 0.62}, {u"netProfit"_s, revenue * 0.38},
            {u"today"_s, QJsonObject{{u"sales"_s, b.todaySales}, {u"collection"_s, b.todayCollection}}}, {u"overdueCount"_s, overdue},
            {u"overdueAmount"_s, overdueAmount}, {u"pendingLeaveCount"_s, 0}, {u"trendData"_s, trend},
            {u"recentInvoices"_s, recent}});
    }
    if (request.method == "GET" && path == "/accounting/reports/dashboard-summary")
        return ok(QJsonObject{{u"bankBalance"_s, balancesOf().bank}});

    // A test for the prefix, made before the lock and the lookup, so that other paths leave no
    // empty state behind in the map.
    if (path.rfind("/notifications", 0) != 0)
        return std::nullopt;
    // Held to the end of the function, as every branch below reads or changes the owner's notices
    // through a reference.
    std::lock_guard lock(dashboardNoticesMutex());
    DashboardNotices& state = dashboardNoticesByOwner()[owner];
    QJsonArray& m_notices = state.items;
    if (!state.seeded) {
        state.seeded = true;
        // Newest first, with falling ids; the checks below keep that order by prepending. A fresh
        // feed has two unread notices.
        m_notices = QJsonArray{
            dashboardNotice(3, u"low_stock"_s, u"Low stock: Miniket rice 25 kg"_s, u"4 bags left, reorder level 5"_s, false, 25),
            dashboardNotice(2, u"payment_due"_s, u"Payment due from Karim Store"_s, u"Invoice INV-1002 is due today"_s, false, 190),
            dashboardNotice(1, u"system"_s, u"Welcome to Brovan Business"_s, QString(), true, 60 * 30)};
    }
    if (request.method == "GET" && path == "/notifications/feed") {
        int unread = 0;
        for (const QJsonValue& n : std::as_const(m_notices))
            unread += n.toObject().value(u"isRead"_s).toBool() ? 0 : 1;
        return ok(QJsonObject{{u"items"_s, m_notices}, {u"unreadCount"_s, unread}});
    }
    if (request.method != "POST")
        return std::nullopt;
    if (path == "/notifications/read-all") {
        for (qsizetype i = 0; i < m_notices.size(); ++i) {
            // The object taken from the array is a copy, so the changed one has to be put back.
            QJsonObject n = m_notices[i].toObject();
            n.insert(u"isRead"_s, true);
            m_notices[i] = n;
        }
        return ok(QJsonObject{{u"ok"_s, true}});
    }
    if (path == "/notifications/trigger/overdue-check" || path == "/notifications/trigger/low-stock-check") {
        const bool overdue = path.find("overdue") != std::string::npos;
        // One above the highest id in the list, so the first check after seeding gets 4.
        int next = 1;
        for (const QJsonValue& n : std::as_const(m_notices))
            next = std::max(next, n.toObject().value(u"id"_s).toInt() + 1);
        m_notices.prepend(dashboardNotice(next, overdue ? u"overdue"_s : u"low_stock"_s,
            overdue ? u"Overdue payments checked"_s : u"Low stock checked"_s, QString(), false, 0));
        return ok(QJsonObject{{u"ok"_s, true}});
    }
    // "/notifications/<id>/read", the id as one segment.
    const QString p = QString::fromStdString(request.rawPath);
    // Works on the raw path, split before decoding, so an encoded slash inside the id doesn't add
    // a segment. The query is cut off first: /notifications/3/read?x=1 gives notifications, 3 and
    // read.
    const QStringList seg = p.split(u'?').first().split(u'/', Qt::SkipEmptyParts);
    // Counted from the end, so segments in front of "notifications" don't matter.
    if (seg.size() >= 3 && seg[seg.size() - 1] == u"read" && seg[seg.size() - 3] == u"notifications") {
        const QString id = QUrl::fromPercentEncoding(seg[seg.size() - 2].toUtf8());
        for (qsizetype i = 0; i < m_notices.size(); ++i) {
            QJsonObject n = m_notices[i].toObject();
            // The ids are stored as numbers and the path gives text, so both are compared as
            // strings. A notice that is already read still answers ok; only an unknown id gives
            // 404.
            if (n.value(u"id"_s).toVariant().toString() == id) {
                n.insert(u"isRead"_s, true);
                m_notices[i] = n;
                return ok(QJsonObject{{u"ok"_s, true}});
            }
        }
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"no such notice"_s}});
    }
    return std::nullopt;
}

} // namespace brovan::test
