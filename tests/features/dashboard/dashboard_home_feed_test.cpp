#include "dashboard_test_env.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/dashboard/domain/today_collection.h"
#include "features/accounting/providers/collection_schedule_controller.h"
#include "features/dashboard/providers/dashboard_controller.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace dashboard_home_feed_test {

using test::DashboardTest;
using test::wait;

// Noon of Saturday 14 March 2026 in the shop, on a machine in any zone.
const QDateTime kNoon(QDate(2026, 3, 14), QTime(12, 0), BusinessDay::zone());
qint64 at(int day, int h) { return QDateTime(QDate(2026, 3, day), QTime(h, 0), BusinessDay::zone()).toSecsSinceEpoch(); }

class DashboardHomeFeedTest : public DashboardTest {
protected:
    std::vector<HomeTx> recent()
    {
        return wait(database->run([](DbConnection& c) { return recentTransactions(c, u"Collection"_s, 3); }));
    }
    TodayPulse pulse()
    {
        return wait(database->run([](DbConnection& c) { return todayPulse(c, kNoon); }));
    }
    void payment(const QVariant& customer, double amount, qint64 date, const QString& status = u"confirmed"_s,
        const QString& method = u"cash"_s)
    {
        run(u"INSERT INTO customer_payments (payment_no, customer_id, amount, date, status, payment_method)"
            " VALUES ('P', ?, ?, ?, ?, ?)"_s,
            {customer, amount, date, status, method});
    }
    void expense(const QVariant& payee, const QString& category, double amount, qint64 date)
    {
        run(u"INSERT INTO expenses (category_account_id, payment_account_id, category_name, amount, expense_date, payee)"
            " VALUES (1, 1, ?, ?, ?, ?)"_s,
            {category, amount, date, payee});
    }
};

TEST_F(DashboardHomeFeedTest, RecentTitlesAndTheNewestThreeOfFour)
{
    EXPECT_TRUE(recent().empty());
    const qint64 rahim = contact(u"Rahim"_s);
    invoice(QVariant(), 100, at(14, 10), u"Paid"_s, 0, {}, {}, {}, u"INV-WALK"_s); // walk-in
    payment(9999, 50, at(14, 11), u"pending"_s); // its contact is not on this device; any status
    expense(u""_s, u"Rent"_s, 30, at(14, 12));                                       // empty payee
    invoice(rahim, 200, at(14, 13), u"Pending"_s, 0, {}, u"USD"_s, 110.0, u"INV-2"_s);
    invoice(rahim, 999, at(14, 14), u"Draft"_s); // drafts are never listed
    const auto r = recent();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, u"sale"_s);
    EXPECT_EQ(r[0].title, u"Rahim"_s);
    EXPECT_DOUBLE_EQ(r[0].amount, 22000);
    EXPECT_EQ(r[1].kind, u"expense"_s);
    EXPECT_EQ(r[1].title, u"Rent"_s);
    EXPECT_EQ(r[2].kind, u"receive"_s);
    EXPECT_EQ(r[2].title, u"Collection"_s);
    // The walk-in sale at 10:00 is the fourth and falls off; alone it is titled by its number.
    run(u"DELETE FROM invoices WHERE invoice_number <> 'INV-WALK'"_s);
    run(u"DELETE FROM expenses"_s);
    const auto walkIn = recent();
    ASSERT_EQ(walkIn.size(), 2u);
    EXPECT_EQ(walkIn[1].title, u"INV-WALK"_s);
}

TEST_F(DashboardHomeFeedTest, TodaysPulseCountsUnsentPaidAmountsAndConfirmedPayments)
{
    const TodayPulse empty = pulse();
    EXPECT_DOUBLE_EQ(empty.sales + empty.collected + empty.expense, 0);
    const qint64 rahim = contact(u"Rahim"_s);
    invoice(rahim, 1000, at(14, 9), u"Pending"_s, 500);              // unsent: its 500 paid counts
    invoice(rahim, 800, at(14, 10), u"Paid"_s, 800, u"srv-1"_s);     // known to the server: paid amount does not
    invoice(rahim, 700, at(13, 10), u"Pending"_s, 700);              // yesterday
    payment(rahim, 300, at(14, 11));                                  // confirmed today
    payment(rahim, 40, at(14, 11), u"pending"_s);                     // not confirmed
    payment(rahim, 60, at(13, 11));                                   // yesterday
    payment(rahim, 52.91, at(14, 11), u"confirmed"_s, u"credit_note"_s); // a return's credit: no money came in
    expense(u"Karim"_s, u"Tea"_s, 25, at(14, 8));
    expense(QVariant(), u"Tea"_s, 15, at(15, 0)); // tomorrow's midnight is outside the day
    const TodayPulse p = pulse();
    EXPECT_DOUBLE_EQ(p.sales, 1800);
    EXPECT_DOUBLE_EQ(p.collected, 800);
    EXPECT_DOUBLE_EQ(p.expense, 25);
}

// A walk-in sale has no party, so the change log keeps no payment row of it once the
// server knows it: its own paid amount is its money of the day, sent or not. A sale that
// came back whole (the server marks it "returned") is no sale and brought nothing in, in
// the pulse as in the day's and the month's summary; it still sits in the receivable,
// settled.
TEST_F(DashboardHomeFeedTest, AWalkInSaleCountsItsMoneyOnceAndASaleReturnedWholeNothing)
{
    const qint64 rahim = contact(u"Rahim"_s);
    struct Case {
        const char* what;
        bool walkIn;
        const char* remoteId;
        const char* status;
        double total, paid;
        double sales, collected; // what the case adds to the day
    };
    const Case cases[] = {
        {"a walk-in sale the server knows", true, "srv-1", "paid", 300, 300, 300, 300},
        {"a walk-in sale not sent yet", true, nullptr, "paid", 200, 200, 200, 200},
        {"a walk-in sale part paid, known", true, "srv-2", "partial", 100, 40, 100, 40},
        {"a walk-in sale returned whole", true, "srv-3", "returned", 150, 150, 0, 0},
        {"a party's sale returned whole", false, "srv-4", "Returned", 90, 90, 0, 0},
        {"a party's sale the server knows", false, "srv-5", "paid", 70, 70, 70, 0}, // its payment rows hold it
    };
    double sales = 0, collected = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        invoice(k.walkIn ? QVariant() : QVariant(rahim), k.total, at(14, 10), QString::fromLatin1(k.status), k.paid,
            k.remoteId ? QVariant(QString::fromLatin1(k.remoteId)) : QVariant());
        sales += k.sales;
        collected += k.collected;
        const TodayPulse p = pulse();
        EXPECT_DOUBLE_EQ(p.sales, sales);
        EXPECT_DOUBLE_EQ(p.collected, collected);
        const DashboardStats s = wait(database->run([](DbConnection& c) { return computeDashboardStats(c, kNoon); }));
        EXPECT_DOUBLE_EQ(s.todaySales, sales) << "the day's summary";
        EXPECT_DOUBLE_EQ(s.monthSales, sales) << "the month's summary";
    }
    // Rahim's two sales the server knows owe their totals until their payment rows come.
    EXPECT_DOUBLE_EQ(wait(database->run([](DbConnection& c) { return computeDashboardStats(c, kNoon); })).receivable, 90 + 70);
}

// The round's banner on an open dashboard, with the round's parties given a collection
// day before the dashboard opens (true) or while it is open (false).
class DashboardRoundBanner : public DashboardHomeFeedTest, public ::testing::WithParamInterface<bool> {
protected:
    QStringList collectionBanners(const QVariantList& tasks)
    {
        QStringList out;
        for (const QVariant& v : tasks)
            if (v.toMap().value(u"screen"_s).toString() == u"CollectionScheduleScreen"_s)
                out << v.toMap().value(u"text"_s).toString();
        return out;
    }
};

// A party's figure in the banner is its due, never the opening balance alone that its
// payments settled long ago: the banner waits for the parties' dues, whether the round
// is there at opening or starts while the dashboard is open.
TEST_P(DashboardRoundBanner, CountsTheRoundsDuesNeverTheirOpeningBalancesAlone)
{
    const QString today = collectionDayCodeOf(BusinessDay::dayOf(Platform::clock().now()));
    const QVariant dayAtOpening = GetParam() ? QVariant(today) : QVariant();
    // Settled: an opening balance of 300 paid off. Owing: 700 on an invoice not yet sent.
    const qint64 settled = insert(u"INSERT INTO customers (name, contact_type, opening_balance, collection_day)"
                                   " VALUES ('Settled', 'customer', 300, ?)"_s,
        {dayAtOpening});
    payment(settled, 300, Platform::clock().now().toSecsSinceEpoch());
    const qint64 owing = insert(u"INSERT INTO customers (name, contact_type, opening_balance, collection_day)"
                                 " VALUES ('Owing', 'customer', 0, ?)"_s,
        {dayAtOpening});
    invoice(owing, 700, Platform::clock().now().toSecsSinceEpoch());

    DashboardController ctl;
    QStringList shown;
    QObject::connect(&ctl, &DashboardController::tasksChanged, [&] { shown << collectionBanners(ctl.tasks()); });
    ASSERT_TRUE(test::spinUntil([&] { return ctl.statsReady() && !ctl.recentTx().isEmpty(); }));
    if (!GetParam()) {
        EXPECT_TRUE(collectionBanners(ctl.tasks()).isEmpty());
        run(u"UPDATE customers SET collection_day = ?"_s, {today});
    }
    ASSERT_TRUE(test::spinUntil([&] { return !collectionBanners(ctl.tasks()).isEmpty(); }));
    const QString banner = collectionBanners(ctl.tasks()).first();
    EXPECT_TRUE(banner.contains(Fmt::moneyWhole(700))) << banner.toStdString();
    test::spinFor(100);
    for (const QString& b : shown)
        EXPECT_EQ(b.toStdString(), banner.toStdString()) << "a banner from opening balances alone was shown";
}

INSTANTIATE_TEST_SUITE_P(RoundAtOpeningOrLater, DashboardRoundBanner, ::testing::Bool());

// The banner opens the collection schedule: it counts the parties the schedule lists
// for today and their money, no more. A day stored in capitals is under no chip there,
// and a supplier is never on the round (its opening balance is what the shop owes).
TEST_F(DashboardRoundBanner, NamesTheSamePartiesAsTheScheduleItOpens)
{
    const QString today = collectionDayCodeOf(BusinessDay::dayOf(Platform::clock().now()));
    QString capitalised = today;
    capitalised[0] = capitalised[0].toUpper();
    const auto party = [this](const QString& name, const QString& type, const QString& day, double opening) {
        insert(u"INSERT INTO customers (name, contact_type, opening_balance, collection_day) VALUES (?, ?, ?, ?)"_s,
            {name, type, opening, day});
    };
    party(u"Exact"_s, u"customer"_s, today, 100);
    party(u"Both"_s, u"both"_s, today, 50);
    party(u"Capitals"_s, u"customer"_s, capitalised, 200);
    party(u"Supplier"_s, u"supplier"_s, today, 400);

    CollectionScheduleController schedule;
    ASSERT_TRUE(test::spinUntil([&] { return !schedule.loading(); }));
    ASSERT_EQ(schedule.day(), today);
    DashboardController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !collectionBanners(ctl.tasks()).isEmpty(); }));
    test::spinFor(100);
    const QString banner = collectionBanners(ctl.tasks()).first();
    EXPECT_EQ(schedule.count(), 2);
    EXPECT_TRUE(banner.contains(Fmt::count(schedule.count()))) << banner.toStdString();
    EXPECT_TRUE(banner.contains(Fmt::moneyWhole(150))) << banner.toStdString();
}

TEST(DashboardCollectionRound, TodaysDebtorsMakeOneGoldBannerWithTheDayAndTheirDues)
{
    const QDate saturday(2026, 3, 14);
    ASSERT_EQ(collectionDayCodeOf(saturday), u"saturday"_s);
    std::vector<Customer> round(4);
    round[0].id = 1; round[0].collectionDay = u"saturday"_s; round[0].openingBalance = 100; // no resolved due: opening
    round[1].id = 2; round[1].collectionDay = u"saturday"_s; round[1].openingBalance = 900; // resolved due wins
    round[2].id = 3; round[2].collectionDay = u"Sunday"_s; round[2].openingBalance = 500; // another day
    round[3].id = 4; round[3].collectionDay = u"saturday"_s; round[3].openingBalance = 0.01; // not above 0.01
    const TodayCollection t = todayCollection(round, DueMap{{2, 250.0}}, saturday);
    EXPECT_EQ(t.count, 2);
    EXPECT_DOUBLE_EQ(t.total, 350);
    // The day is matched exactly, as the collection schedule the banner opens matches it:
    // "Saturday" is under none of its chips, so it is not counted here either.
    round[2].collectionDay = u"Saturday"_s;
    EXPECT_EQ(todayCollection(round, DueMap{{2, 250.0}}, saturday).count, 2);
    const QVariantMap collection{{u"count"_s, t.count}, {u"dayLabel"_s, t.dayLabel}, {u"total"_s, t.total}};
    const QVariantList tasks = DashboardController::buildTasks(nullptr, {}, {}, 3, collection);
    ASSERT_EQ(tasks.size(), 2);
    const QVariantMap banner = tasks[0].toMap();
    EXPECT_EQ(banner.value(u"screen"_s).toString(), u"CollectionScheduleScreen"_s);
    EXPECT_EQ(banner.value(u"tone"_s).toString(), u"gold"_s);
    EXPECT_TRUE(banner.value(u"text"_s).toString().contains(t.dayLabel)) << banner.value(u"text"_s).toString().toStdString();
    EXPECT_EQ(tasks[1].toMap().value(u"screen"_s).toString(), u"StockReportScreen"_s);
    // Counts are written in the interface's digits, like the amounts beside them.
    Localization::instance().setLanguage(u"bn"_s);
    const QString low = DashboardController::buildTasks(nullptr, {}, {}, 3).first().toMap().value(u"text"_s).toString();
    EXPECT_TRUE(low.contains(QChar(0x09E9)) && !low.contains(u'3')) << low.toStdString();
    // Nobody owing today: no banner.
    EXPECT_EQ(DashboardController::buildTasks(nullptr, {}, {}, 0, {{u"count"_s, 0}}).size(), 0);
}

} // namespace dashboard_home_feed_test
} // namespace brovan
