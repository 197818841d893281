/*
 * These tests pin down the rules behind the dashboard's alert badges, task banners, header texts
 * and parsed key figures. They call the functions directly with rows, maps and JSON built in
 * memory, so no database, server or screen takes part. The alert tests share one fixed moment,
 * kNow, and place each row a number of calendar days from it. Badges are grouped by kind and
 * level; the banner test writes such badges out by hand as maps and checks the order in which they
 * become banners.
 */
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/dashboard_alerts.h"
#include "features/dashboard/providers/dashboard_controller.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace dashboard_alerts_test {

// The shop's wall times, so that the days are the shop's on a machine in any zone.
const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 30), BusinessDay::zone());
// Moves the calendar date and sets the wall time separately, so an offset counts days and not
// spans of 24 hours. A negative offset lies in the past. The default 09:00 is earlier than kNow's
// 10:30, yet dayAt(0) is still today.
QDateTime dayAt(int offset, QTime t = QTime(9, 0)) { return QDateTime(kNow.date().addDays(offset), t, BusinessDay::zone()); }

ChequeAlertRow cheque(const char* type, int dayOffset, double amount = 1000, const char* status = "pending",
    QTime t = QTime(9, 0))
{
    return {QString::fromLatin1(type), amount, dayAt(dayOffset, t), QString::fromLatin1(status)};
}

TEST(DashboardAlerts, ChequeDaysAreCalendarDaysWithAWeekAhead)
{
    struct Case {
        int offset;
        QTime time;
        // Empty when the cheque must give no badge at all.
        std::optional<AlertLevel> level;
    };
    // The times sit at the edges of days. Yesterday at 23:59 is under 11 hours before kNow but
    // already overdue, while 22 March at 23:59 is more than 7 x 24 hours ahead and still soon. One
    // minute later, 23 March at 00:00, is day 8 and gives nothing.
    const Case cases[] = {{0, QTime(23, 0), AlertLevel::soon}, {-1, QTime(23, 59), AlertLevel::overdue},
        {7, QTime(23, 59), AlertLevel::soon}, {8, QTime(0, 0), std::nullopt}, {-30, QTime(9, 0), AlertLevel::overdue}};
    for (const Case& c : cases) {
        const auto badges = chequeAlerts({cheque("received", c.offset, 500, "pending", c.time)}, kNow);
        if (!c.level) {
            EXPECT_TRUE(badges.empty()) << c.offset;
            continue;
        }
        // Stops the test here, because indexing an empty result below would be undefined.
        ASSERT_EQ(badges.size(), 1u) << c.offset;
        EXPECT_EQ(badges[0].level, *c.level) << c.offset;
        EXPECT_EQ(badges[0].kind, AlertKind::chequeReceivable);
        EXPECT_DOUBLE_EQ(badges[0].amount, 500);
    }
    EXPECT_TRUE(chequeAlerts({}, kNow).empty());
    // Day -1 would be overdue if the cheque were pending, so only the status can empty the result.
    // The match is case-sensitive: "Pending" does not count.
    for (const char* status : {"cleared", "bounced", "cancelled", "Pending"})
        EXPECT_TRUE(chequeAlerts({cheque("received", -1, 1, status)}, kNow).empty()) << status;
}

TEST(DashboardAlerts, ChequesSortByLevelThenTheLargerCount)
{
    // Seven cheques fold into four badges. The overdue payable one takes two issued and one
    // "other", 3 x 1000 = 3000, and precedes the single received cheque of 5000, because the count
    // decides and not the amount.
    const auto badges = chequeAlerts({cheque("issued", -2, 1000), cheque("issued", -3, 1000), cheque("other", -1, 1000),
                                         cheque("received", -1, 5000), cheque("received", 3, 10), cheque("issued", 2, 20),
                                         cheque("issued", 5, 30)},
        kNow);
    ASSERT_EQ(badges.size(), 4u);
    EXPECT_EQ(badges[0].kind, AlertKind::chequePayable) << "any type but received is issued";
    EXPECT_EQ(badges[0].level, AlertLevel::overdue);
    EXPECT_EQ(badges[0].count, 3);
    EXPECT_DOUBLE_EQ(badges[0].amount, 3000);
    EXPECT_EQ(badges[1].kind, AlertKind::chequeReceivable);
    EXPECT_EQ(badges[1].level, AlertLevel::overdue);
    EXPECT_EQ(badges[2].kind, AlertKind::chequePayable) << "two issued soon before one received soon";
    EXPECT_EQ(badges[2].count, 2);
    EXPECT_EQ(badges[3].kind, AlertKind::chequeReceivable);
    EXPECT_EQ(badges[3].level, AlertLevel::soon);
}

TEST(DashboardAlerts, BatchesWithinThirtyDays)
{
    // Today and day 30, even at 23:00, make the two that are soon; day 31 is too far off. Day -1
    // is the one overdue. The row with status "expired" and the one without a date are left out.
    const std::vector<BatchAlertRow> rows{{u"active"_s, dayAt(0)}, {u"active"_s, dayAt(30, QTime(23, 0))},
        {u"active"_s, dayAt(31)}, {u"active"_s, dayAt(-1)}, {u"expired"_s, dayAt(-5)}, {u"active"_s, std::nullopt}};
    const auto badges = batchExpiryAlerts(rows, kNow);
    ASSERT_EQ(badges.size(), 2u);
    EXPECT_EQ(badges[0].level, AlertLevel::overdue);
    EXPECT_EQ(badges[0].count, 1);
    EXPECT_EQ(badges[1].level, AlertLevel::soon);
    EXPECT_EQ(badges[1].count, 2);
}

TEST(DashboardTasks, BannersComeInTheirOrderAndOnlyWithTheirFigures)
{
    // A null kpi is allowed and stands for having no server figures.
    EXPECT_TRUE(DashboardController::buildTasks(nullptr, {}, {}, 0).isEmpty());
    const QVariantMap kpi{{u"overdueCount"_s, 2}, {u"overdueAmount"_s, 1500.0}, {u"pendingLeaveCount"_s, 1}};
    const QVariantList cheques{QVariantMap{{u"kind"_s, int(AlertKind::chequeReceivable)},
        {u"level"_s, int(AlertLevel::overdue)}, {u"count"_s, 2}, {u"amount"_s, 10.0}}};
    const QVariantList batches{QVariantMap{{u"kind"_s, int(AlertKind::batchExpiry)}, {u"level"_s, int(AlertLevel::soon)},
        {u"count"_s, 1}, {u"amount"_s, 0.0}}};
    const QVariantList all = DashboardController::buildTasks(&kpi, cheques, batches, 4);
    QStringList screens;
    for (const QVariant& v : all)
        screens << v.toMap().value(u"screen"_s).toString();
    EXPECT_EQ(screens, (QStringList{u"PartyListScreen"_s, u"LeaveScreen"_s, u"ChequeListScreen"_s, u"BatchListScreen"_s,
                           u"StockReportScreen"_s}));
    // Offline: no overdue or leave banners.
    EXPECT_EQ(DashboardController::buildTasks(nullptr, cheques, {}, 0).size(), 1);
}

TEST(DashboardHeader, GreetingByHourAndRelativeDays)
{
    EXPECT_EQ(DashboardController::greetingKeyFor(11), u"dashboard.greeting_morning"_s);
    EXPECT_EQ(DashboardController::greetingKeyFor(12), u"dashboard.greeting_afternoon"_s);
    EXPECT_EQ(DashboardController::greetingKeyFor(16), u"dashboard.greeting_evening"_s);
    EXPECT_EQ(DashboardController::greetingKeyFor(19), u"dashboard.greeting_night"_s);
    EXPECT_EQ(DashboardController::greetingKeyFor(0), u"dashboard.greeting_morning"_s);
    const QTimeZone shop = BusinessDay::zone();
    const QDateTime now(QDate(2025, 3, 6), QTime(0, 30), shop);
    // The two moments are only 31 minutes apart but on different dates. The texts are only
    // required to differ, so their wording is not fixed here.
    EXPECT_NE(DashboardController::relativeDayAt(QDateTime(QDate(2025, 3, 5), QTime(23, 59), shop), now),
        DashboardController::relativeDayAt(now, now)) << "yesterday at 23:59 is yesterday, not today";
    // Tomorrow and the day before yesterday get no relative wording, only the plain date.
    EXPECT_EQ(DashboardController::relativeDayAt(QDateTime(QDate(2025, 3, 7), QTime(9, 0), shop), now), Fmt::date(QDate(2025, 3, 7)));
    EXPECT_EQ(DashboardController::relativeDayAt(QDateTime(QDate(2025, 3, 4), QTime(9, 0), shop), now), Fmt::date(QDate(2025, 3, 4)));
}

// Text that does not parse, or whose top level is not an object, becomes an empty object, so a
// typo in a literal would be tested as {}.
QJsonValue json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

TEST(DashboardKpiParse, BothEnvelopesAndLenientNumbers)
{
    const auto wrapped = parseDashboardKpi(json(R"({"data":{"arBalance":100,"cashBalance":"7000","overdueCount":"3",
        "pendingLeaveCount":2.9,"today":{"sales":5,"collection":"6"}}})"),
        json(R"({"data":{"bankBalance":5000}})"));
    const auto bare = parseDashboardKpi(json(R"({"arBalance":100,"cashBalance":"7000","overdueCount":"3",
        "pendingLeaveCount":2.9,"today":{"sales":5,"collection":"6"}})"),
        json(R"({"bankBalance":5000})"));
    ASSERT_TRUE(wrapped && bare);
    EXPECT_EQ(wrapped->toVariant(), bare->toVariant());
    // Cash is cashBalance less bankBalance: 7000 - 5000 = 2000.
    EXPECT_DOUBLE_EQ(wrapped->cash, 2000);
    EXPECT_DOUBLE_EQ(wrapped->bank, 5000);
    EXPECT_EQ(wrapped->overdueCount, 3);
    // The fraction is cut off, not rounded: 2.9 gives 2.
    EXPECT_EQ(wrapped->pendingLeaveCount, 2);
    EXPECT_DOUBLE_EQ(wrapped->todayCollection, 6);

    // A missing cashBalance counts as 0, and the difference is not held at zero: 0 - 5000 = -5000.
    const auto noCash = parseDashboardKpi(json(R"({})"), json(R"({"bankBalance":5000})"));
    ASSERT_TRUE(noCash);
    EXPECT_DOUBLE_EQ(noCash->cash, -5000);
    // A boolean is not read as a number; it gives 0 without failing the parse.
    EXPECT_EQ(parseDashboardKpi(json(R"({"overdueCount":true})"), json("{}"))->overdueCount, 0);
}

TEST(DashboardKpiParse, ListsSkipStrangersButAWrongIdSpoilsTheWhole)
{
    // The stray 7 in the trend is skipped and the month beside it kept. The invoice has no contact
    // name, so the fallback name is expected.
    const auto k = parseDashboardKpi(json(R"({"trendData":[{"month":"2025-03","revenue":500,"expenses":1000},7],
        "recentInvoices":[{"id":"a","invoiceNumber":"INV-1","totalAmount":"12.5","status":"Paid"}]})"),
        json("{}"));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->trend.size(), 1);
    ASSERT_EQ(k->recentInvoices.size(), 1);
    EXPECT_EQ(k->recentInvoices[0].contactName, u"Walk-in"_s);
    EXPECT_DOUBLE_EQ(k->recentInvoices[0].totalAmount, 12.5);
    // Here the whole result is empty, not just the bad entry: an id that is a number, a trend that
    // is an object and a data envelope that is an array each fail the parse.
    EXPECT_FALSE(parseDashboardKpi(json(R"({"recentInvoices":[{"id":5}]})"), json("{}")));
    EXPECT_FALSE(parseDashboardKpi(json(R"({"trendData":{}})"), json("{}")));
    EXPECT_FALSE(parseDashboardKpi(json(R"({"data":[1]})"), json("{}")));
}

} // namespace dashboard_alerts_test
} // namespace brovan
