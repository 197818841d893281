// The collection schedule: its own due figure (every invoice status, no payments
// subtracted, base currency), who is listed under which weekday, the include-paid
// rule and the total; then the screen's controller on a real file with a pinned
// clock: today's code over a whole week, the live list and the call action.
#include "features/accounting/domain/collection_schedule.h"
#include "features/accounting/ledger_test_env.h"
#include "features/accounting/providers/collection_schedule_controller.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace collection_schedule_test {

Customer party(qint64 id, const QString& type, std::optional<QString> day, double opening = 0)
{
    Customer c;
    c.id = id;
    c.name = u"P"_s + QString::number(id);
    c.contactType = type;
    c.collectionDay = day;
    c.openingBalance = opening;
    return c;
}

Invoice invoice(qint64 customerId, double total, double paid, std::optional<QString> currency = {},
    std::optional<double> rate = {}, const QString& status = u"unpaid"_s)
{
    Invoice i;
    i.customerId = customerId;
    i.grandTotal = total;
    i.paidAmount = paid;
    i.currency = currency;
    i.exchangeRate = rate;
    i.status = status;
    return i;
}

TEST(CollectionDue, CountsEveryInvoiceInTheBaseCurrency)
{
    const Customer c = party(1, u"customer"_s, u"monday"_s, 500);
    // A draft counts like any other invoice.
    EXPECT_DOUBLE_EQ(collectionDueOf(c, {invoice(1, 1000, 400), invoice(1, 200, 0, {}, {}, u"draft"_s)}), 1300);
    EXPECT_DOUBLE_EQ(collectionDueOf(c, {invoice(1, 10, 0, u"USD"_s, 110.0)}), 500 + 1100);
    // A rate of 0 or none counts at 1.
    EXPECT_DOUBLE_EQ(collectionDueOf(c, {invoice(1, 10, 0, u"USD"_s, 0.0), invoice(1, 10, 0, u"USD"_s)}), 520);
    // Another customer's invoices and those of no customer add nothing.
    EXPECT_DOUBLE_EQ(collectionDueOf(c, {invoice(2, 999, 0), invoice(0, 5, 0)}), 500);
}

struct ListCase {
    const char* name;
    std::vector<Customer> contacts;
    bool includePaid;
    std::vector<qint64> listed; // in order
    double total;
    int noDay;
};

class CollectionList : public ::testing::TestWithParam<ListCase> { };

TEST_P(CollectionList, ListsTheDaysCustomersByDue)
{
    const ListCase& p = GetParam();
    const CollectionSchedule s = collectionSchedule(p.contacts, {}, u"monday"_s, p.includePaid);
    std::vector<qint64> ids;
    for (const auto& r : s.rows)
        ids.push_back(r.customer.id);
    EXPECT_EQ(ids, p.listed);
    EXPECT_NEAR(s.total, p.total, 1e-9);
    EXPECT_EQ(s.noDayCount, p.noDay);
}

INSTANTIATE_TEST_SUITE_P(Cases, CollectionList,
    ::testing::Values(
        ListCase{"OnlyExactCodeOfTheDay",
            {party(1, u"customer"_s, u"monday"_s, 100), party(2, u"customer"_s, u"Monday"_s, 100),
                party(3, u"customer"_s, u""_s, 100), party(4, u"customer"_s, u"sunday"_s, 100)},
            false, {1}, 100, 0},
        ListCase{"SuppliersNeverBothAlways",
            {party(1, u"supplier"_s, u"monday"_s, 100), party(2, u"both"_s, u"monday"_s, 300),
                party(3, u"supplier"_s, {}, 0), party(4, u"customer"_s, {}, 0)},
            false, {2}, 300, 1},
        ListCase{"AHundredthIsHiddenTwoAreShown",
            {party(1, u"customer"_s, u"monday"_s, 0.01), party(2, u"customer"_s, u"monday"_s, 0.02)}, false, {2},
            0.02, 0},
        ListCase{"IncludePaidShowsAdvancesLastAddingNothing",
            {party(1, u"customer"_s, u"monday"_s, -200), party(2, u"customer"_s, u"monday"_s, 50),
                party(3, u"customer"_s, u"monday"_s, 0), party(4, u"customer"_s, u"monday"_s, 700)},
            true, {4, 2, 3, 1}, 750, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class CollectionScheduleScreenTest : public test::LedgerTest {
protected:
    qint64 customer(const QString& name, const QVariant& day, double opening, const QVariant& phone = {})
    {
        return exec(u"INSERT INTO customers (name, contact_type, collection_day, opening_balance, phone) "
                    "VALUES (?, 'customer', ?, ?, ?)"_s,
            {name, day, opening, phone});
    }
};

TEST_F(CollectionScheduleScreenTest, TodayFollowsTheLocalWeekdayOverAWeek)
{
    // 2025-03-01 is a Saturday; noon in Dhaka. The moments are the shop's wall times,
    // whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const QStringList week{u"saturday"_s, u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s,
        u"friday"_s};
    for (int i = 0; i < 7; ++i) {
        platform->clock->set(QDateTime(QDate(2025, 3, 1).addDays(i), QTime(12, 0), dhaka));
        EXPECT_EQ(CollectionScheduleController::todayCode(), week[i]) << i;
    }
    // A clock that answers in UTC: 02:30 on Saturday in Dhaka is Friday in UTC, and the
    // day is the shop's.
    platform->clock->set(QDateTime(QDate(2025, 3, 8), QTime(2, 30), dhaka).toUTC());
    EXPECT_EQ(CollectionScheduleController::todayCode(), u"saturday"_s);

    // On a Friday the Friday chip is today's and chosen when the screen opens.
    platform->clock->set(QDateTime(QDate(2025, 3, 7), QTime(9, 0), dhaka));
    CollectionScheduleController ctl;
    EXPECT_EQ(ctl.day(), u"friday"_s);
    const QVariantList chips = ctl.chips();
    ASSERT_EQ(chips.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const QVariantMap chip = chips[i].toMap();
        EXPECT_EQ(chip.value(u"code"_s).toString(), week[i]);
        EXPECT_EQ(chip.value(u"today"_s).toBool(), i == 6);
        EXPECT_EQ(chip.value(u"selected"_s).toBool(), i == 6);
    }
    // The chosen day stays across midnight; the today mark moves on.
    platform->clock->set(QDateTime(QDate(2025, 3, 8), QTime(0, 5), dhaka));
    EXPECT_EQ(ctl.day(), u"friday"_s);
    EXPECT_TRUE(ctl.chips()[0].toMap().value(u"today"_s).toBool());
}

TEST_F(CollectionScheduleScreenTest, FollowsLocalChangesAndCalls)
{
    platform->clock->set(QDateTime(QDate(2025, 3, 3), QTime(10, 0), QTimeZone("Asia/Dhaka"))); // a Monday in the shop
    const qint64 karim = customer(u"Karim"_s, u"monday"_s, 500, u"01711000000"_s);
    customer(u"Rahim"_s, u"monday"_s, 200);
    customer(u"Salam"_s, QVariant(), 900);
    CollectionScheduleController ctl;
    test::spinUntil([&] { return !ctl.loading(); });
    ASSERT_EQ(ctl.count(), 2);
    EXPECT_EQ(ctl.noDayCount(), 1);
    EXPECT_DOUBLE_EQ(ctl.total(), 700);

    // A new invoice reaches the list without a reload; its payment on the invoice counts.
    exec(u"INSERT INTO invoices (customer_id, invoice_number, sub_total, grand_total, paid_amount, status) "
         "VALUES (?, 'INV-1', 1000, 1000, 400, 'partial')"_s,
        {karim});
    ASSERT_TRUE(test::spinUntil([&] { return ctl.total() > 700; }));
    EXPECT_DOUBLE_EQ(ctl.total(), 1300);
    EXPECT_EQ(ctl.row(0).value(u"name"_s).toString(), u"Karim"_s);
    EXPECT_TRUE(ctl.row(0).value(u"hasPhone"_s).toBool());
    EXPECT_FALSE(ctl.row(1).value(u"hasPhone"_s).toBool());
    EXPECT_EQ(ctl.row(1).value(u"phone"_s).toString(), u"—"_s);

    ctl.call(1);
    EXPECT_TRUE(platform->urls->opened.isEmpty());
    ctl.call(0);
    ASSERT_EQ(platform->urls->opened.size(), 1);
    EXPECT_EQ(platform->urls->opened[0], QUrl(u"tel:01711000000"_s));

    ctl.setDay(u"tuesday"_s);
    EXPECT_EQ(ctl.count(), 0);
    EXPECT_DOUBLE_EQ(ctl.total(), 0);
}

}} // namespace brovan::collection_schedule_test
