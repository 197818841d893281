/*
 * Checks the pricing rules as plain calculations on records built in memory, with no database or
 * server. Small builders make promotions, slabs, invoices and targets, and the tests pass them to
 * the rules together with a fixed time in the shop's zone. Discounts are covered from the inside
 * out: one promotion's amount, the best of several, then a whole cart, where the prepared form
 * must agree with the single-promotion rules. The remaining tests cover slab prices, sales
 * targets, month texts and the spreading of a bill discount over its lines.
 */
#include "core/utils/business_day.h"
#include "features/sales/data/pricing_rules.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace pricing_rules_test {

// The shop's noon; the rules count its days, whatever zone the machine is in.
const QDateTime kNoon(QDate(2025, 3, 15), QTime(12, 0), QTimeZone("Asia/Dhaka"));

// Without a product the promotion applies to the whole bill; with one it applies to that product's
// line. Quantities, minimum and dates keep their defaults unless another builder sets them.
Promotion promo(const QString& name, const QString& type, double value, std::optional<qint64> productId = std::nullopt)
{
    Promotion p;
    p.name = name;
    p.type = type;
    p.value = value;
    p.productId = productId;
    p.isActive = true;
    return p;
}

// The value is 0 because this type takes its discount from the two quantities and the unit price.
Promotion buyGet(double buy, double get, std::optional<qint64> productId = 7)
{
    Promotion p = promo(u"b"_s, u"buy_x_get_y"_s, 0, productId);
    p.buyQty = buy;
    p.getQty = get;
    return p;
}

// One row of the table below. The text in what is printed on failure, and a missing productId asks
// for the discount on the bill as a whole.
struct DiscountCase {
    const char* what;
    Promotion promotion;
    std::optional<qint64> productId;
    double bill;
    double quantity;
    double unitPrice;
    double expected;
};

class PromotionDiscountCases : public ::testing::TestWithParam<DiscountCase> { };

TEST_P(PromotionDiscountCases, GivesTheRoundedCappedAmount)
{
    const DiscountCase& c = GetParam();
    // The bill and the line are separate arguments: the bill is compared with the promotion's
    // minimum, while quantity times unit price is the amount discounted.
    EXPECT_DOUBLE_EQ(promotionDiscount(c.promotion, kNoon, c.productId, c.bill, c.quantity, c.unitPrice), c.expected)
        << c.what;
}

// Like the two builders after it, this changes its own copy and returns it, so the calls can be
// nested inside a table entry.
Promotion withMin(Promotion p, double min)
{
    p.minAmount = min;
    return p;
}
Promotion inactive(Promotion p)
{
    p.isActive = false;
    return p;
}
// The hours are picked to mislead a comparison of instants. On 15 March a start at 23:59 lies
// after kNoon and an end at 00:01 lies before it, yet both promotions must apply that day.
Promotion days(Promotion p, std::optional<QDate> start, std::optional<QDate> end)
{
    // Stored at a late hour: only the local calendar day counts.
    if (start)
        p.startDate = QDateTime(*start, QTime(23, 59), QTimeZone("Asia/Dhaka"));
    if (end)
        p.endDate = QDateTime(*end, QTime(0, 1), QTimeZone("Asia/Dhaka"));
    return p;
}

// Buy 2 get 1 on seven units at 10: a set is 2 + 1 = 3 units, seven units hold two full sets, so
// two units are free and the discount is 20. For a bill the whole amount is one unit, so a set of
// 3 never fits, while 0.5 + 0.5 makes one set and gives half of 90, which is 45. The minimum is
// judged on the bill, not the line: a bill of 500 passes and the discount is 10 percent of the
// line's 100. Type names are matched with their letter case, so "Percent" gives nothing.
INSTANTIATE_TEST_SUITE_P(Table, PromotionDiscountCases,
    ::testing::Values(
        // 3 x 33.33 = 99.99; 10 % is 9.999, rounded half up to 10.00.
        DiscountCase{"percent on 3 x 33.33", promo(u"p"_s, u"percent"_s, 10, 7), 7, 99.99, 3, 33.33, 10.00},
        DiscountCase{"flat above the line is cut to it", promo(u"f"_s, u"flat"_s, 50, 7), 7, 400, 1, 30, 30},
        DiscountCase{"flat bill promotion", promo(u"f"_s, u"flat"_s, 50), std::nullopt, 400, 1, 400, 50},
        DiscountCase{"buy 2 get 1, seven units: two sets", buyGet(2, 1), 7, 70, 7, 10, 20},
        DiscountCase{"buy 2 get 1, two units: no set", buyGet(2, 1), 7, 20, 2, 10, 0},
        DiscountCase{"buy 0", buyGet(0, 1), 7, 70, 7, 10, 0},
        DiscountCase{"get 0", buyGet(2, 0), 7, 70, 7, 10, 0},
        DiscountCase{"bill buy-get judged as one unit", buyGet(2, 1, std::nullopt), std::nullopt, 90, 1, 90, 0},
        DiscountCase{"bill buy-get with one unit per set", buyGet(0.5, 0.5, std::nullopt), std::nullopt, 90, 1, 90, 45},
        DiscountCase{"below the minimum bill", withMin(promo(u"p"_s, u"percent"_s, 10, 7), 500), 7, 499.99, 1, 100, 0},
        DiscountCase{"at the minimum bill", withMin(promo(u"p"_s, u"percent"_s, 10, 7), 500), 7, 500, 1, 100, 10},
        DiscountCase{"bill promotion below minimum", withMin(promo(u"f"_s, u"flat"_s, 50), 500), std::nullopt, 499.99, 1,
            499.99, 0},
        DiscountCase{"another product", promo(u"p"_s, u"percent"_s, 10, 8), 7, 100, 1, 100, 0},
        DiscountCase{"product promotion without a product", promo(u"p"_s, u"percent"_s, 10, 8), std::nullopt, 100, 1,
            100, 0},
        DiscountCase{"inactive", inactive(promo(u"p"_s, u"percent"_s, 10, 7)), 7, 100, 1, 100, 0},
        DiscountCase{"ends today", days(promo(u"p"_s, u"percent"_s, 10, 7), std::nullopt, QDate(2025, 3, 15)), 7, 100,
            1, 100, 10},
        DiscountCase{"ended yesterday", days(promo(u"p"_s, u"percent"_s, 10, 7), std::nullopt, QDate(2025, 3, 14)), 7,
            100, 1, 100, 0},
        DiscountCase{"starts today", days(promo(u"p"_s, u"percent"_s, 10, 7), QDate(2025, 3, 15), std::nullopt), 7, 100,
            1, 100, 10},
        DiscountCase{"starts tomorrow", days(promo(u"p"_s, u"percent"_s, 10, 7), QDate(2025, 3, 16), std::nullopt), 7,
            100, 1, 100, 0},
        DiscountCase{"unknown type", promo(u"x"_s, u"Percent"_s, 10, 7), 7, 100, 1, 100, 0},
        DiscountCase{"negative value", promo(u"f"_s, u"flat"_s, -5, 7), 7, 100, 1, 100, 0},
        DiscountCase{"half a paisa rounds up", promo(u"p"_s, u"percent"_s, 12.5, 7), 7, 0.1, 1, 0.1, 0.01}));

TEST(BestPromotion, FirstOfEqualBestWinsAndNothingGivesNone)
{
    const std::vector<Promotion> equal{promo(u"A"_s, u"flat"_s, 5, 7), promo(u"B"_s, u"flat"_s, 5, 7)};
    BestPromotion b = bestPromotion(equal, kNoon, 7, 100, 1, 100);
    ASSERT_NE(b.promotion, nullptr);
    EXPECT_EQ(b.promotion->name, u"A"_s);
    // A difference of 0.01 is enough for the later promotion to win, so a tie means equal amounts,
    // not nearly equal ones.
    const std::vector<Promotion> higher{promo(u"A"_s, u"flat"_s, 5, 7), promo(u"B"_s, u"flat"_s, 5.01, 7)};
    b = bestPromotion(higher, kNoon, 7, 100, 1, 100);
    ASSERT_NE(b.promotion, nullptr);
    EXPECT_EQ(b.promotion->name, u"B"_s);
    EXPECT_DOUBLE_EQ(b.discount, 5.01);
    // The one promotion is for product 8, so a request for product 7 gets a null pointer and a
    // discount of 0. Callers have to test the pointer before reading a name from it.
    b = bestPromotion({promo(u"A"_s, u"flat"_s, 5, 8)}, kNoon, 7, 100, 1, 100);
    EXPECT_EQ(b.promotion, nullptr);
    EXPECT_DOUBLE_EQ(b.discount, 0);
}

TEST(ApplyPromotions, LinePromotionsThenTheBillsOnTheWholeGross)
{
    // Product 7 has two promotions (the second is better), product 8 one; the bill
    // promotion takes 10 % of the gross before the line discounts.
    const std::vector<Promotion> list{promo(u"Seven 5"_s, u"flat"_s, 5, 7), promo(u"Bill"_s, u"percent"_s, 10),
        promo(u"Seven 10%"_s, u"percent"_s, 10, 7), promo(u"Eight"_s, u"flat"_s, 3, 8)};
    // The gross is 100 + 300 + 100 = 500, so the bill promotion gives 50; taken after the line
    // discounts it would give 46.70. For product 7, 10 percent of 300 is 30 and beats the flat 5.
    // The total is 3 + 30 + 50 = 83.
    const PromotionOutcome out = applyPromotions(list, {{8, 1, 100}, {7, 3, 100}, {9, 1, 100}}, kNoon);
    // Entries follow the order of the cart's lines, not of the promotion list, and the bill's
    // comes last. Product 9 has no promotion and gets no entry.
    const std::vector<AppliedPromotion> expected{{u"Eight"_s, 3}, {u"Seven 10%"_s, 30}, {u"Bill"_s, 50}};
    EXPECT_EQ(out.applied, expected);
    EXPECT_DOUBLE_EQ(out.total, 83);
}

TEST(ApplyPromotions, TotalIsCutToTheBillAndFreeCartsGetNothing)
{
    const std::vector<Promotion> list{promo(u"Line"_s, u"flat"_s, 300, 7), promo(u"Bill"_s, u"flat"_s, 200)};
    // The discounts add up to 300 + 200 = 500 on a bill of 400. The total is cut to 400, but the
    // two entries keep their full amounts, so their sum may exceed the total.
    PromotionOutcome out = applyPromotions(list, {{7, 1, 300}, {8, 1, 100}}, kNoon);
    ASSERT_EQ(out.applied.size(), 2u);
    EXPECT_DOUBLE_EQ(out.applied[0].amount, 300);
    EXPECT_DOUBLE_EQ(out.applied[1].amount, 200);
    EXPECT_DOUBLE_EQ(out.total, 400);
    // At a unit price of 0 each discount is cut to 0, and a promotion that gives 0 is left out of
    // the applied list.
    out = applyPromotions(list, {{7, 2, 0}, {8, 1, 0}}, kNoon);
    EXPECT_TRUE(out.applied.empty());
    EXPECT_DOUBLE_EQ(out.total, 0);
}

// Ties go to the first in the list, for a line's promotions and the bill's alike; a
// paisa more goes to the later one.
struct TieCase {
    const char* what;
    std::optional<qint64> productId; // none: bill promotions
    double first;
    double second;
    const char* winner;
};

class ApplyPromotionTies : public ::testing::TestWithParam<TieCase> { };

TEST_P(ApplyPromotionTies, FirstOfEqualWinsAndAGreaterOneReplacesIt)
{
    const TieCase& c = GetParam();
    const std::vector<Promotion> list{
        promo(u"First"_s, u"flat"_s, c.first, c.productId), promo(u"Second"_s, u"flat"_s, c.second, c.productId)};
    // With a single line of 100 the line and the bill have the same gross, so one cart serves both
    // kinds of case, and no cap touches amounts near 5.
    const PromotionOutcome out = applyPromotions(list, {{7, 1, 100}}, kNoon);
    // One entry means that promotions of the same kind do not add up; the better one replaces the
    // other.
    ASSERT_EQ(out.applied.size(), 1u) << c.what;
    EXPECT_EQ(out.applied[0].name, QString::fromLatin1(c.winner)) << c.what;
    EXPECT_DOUBLE_EQ(out.applied[0].amount, std::max(c.first, c.second)) << c.what;
    EXPECT_DOUBLE_EQ(out.total, std::max(c.first, c.second)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, ApplyPromotionTies,
    ::testing::Values(TieCase{"line, 5 and 5", 7, 5, 5, "First"}, TieCase{"line, 5 and 5.01", 7, 5, 5.01, "Second"},
        TieCase{"bill, 5 and 5", std::nullopt, 5, 5, "First"},
        TieCase{"bill, 5 and 5.01", std::nullopt, 5, 5.01, "Second"}));

TEST(ApplyPromotions, PreparedListGivesWhatThePlainRulesGive)
{
    // The cart's indexed form against promotionDiscount/bestPromotion, over a mix of
    // products, types, minimums and days.
    std::vector<Promotion> list;
    // The different divisors mix the properties. For example, i = 5 is a buy-get promotion for the
    // whole bill with buy 2 and get 1, and i = 8 is one for product 0 that starts a day after
    // kNoon.
    for (int i = 0; i < 60; ++i) {
        Promotion p = promo(u"P"_s + QString::number(i), i % 3 == 0 ? u"percent"_s : i % 3 == 1 ? u"flat"_s : u"buy_x_get_y"_s,
            (i % 7) + 0.5, i % 5 == 0 ? std::nullopt : std::optional<qint64>(i % 4));
        p.buyQty = i % 3;
        p.getQty = 1;
        p.minAmount = i % 6 == 0 ? 250 : 0;
        if (i % 8 == 0)
            p = days(p, QDate(2025, 3, 16), std::nullopt);
        list.push_back(p);
    }
    const std::vector<PromotionLine> lines{{0, 2, 12.5}, {1, 7, 3}, {2, 1, 99.99}, {3, 4, 0.5}};
    const PromotionOutcome got = PreparedPromotions(list).apply(lines, kNoon);
    // The bill is 25 + 21 + 99.99 + 2 = 147.99, so promotions with the minimum of 250 must drop
    // out in both calculations.
    double bill = 0;
    for (const auto& l : lines)
        bill += l.quantity * l.unitPrice;
    std::vector<AppliedPromotion> want;
    std::vector<Promotion> productOnes, billOnes;
    // The test is whether a product is set, not what its number is, so promotions for product 0
    // stay with the product ones. Both groups keep the list's order, which decides ties.
    for (const auto& p : list)
        (p.productId ? productOnes : billOnes).push_back(p);
    for (const auto& l : lines) {
        const BestPromotion b = bestPromotion(productOnes, kNoon, l.productId, bill, l.quantity, l.unitPrice);
        if (b.promotion)
            want.push_back({b.promotion->name, b.discount});
    }
    // The bill is judged as one unit priced at the whole amount, the same way the table above
    // calls the rule for bill promotions.
    const BestPromotion b = bestPromotion(billOnes, kNoon, std::nullopt, bill, 1, bill);
    if (b.promotion)
        want.push_back({b.promotion->name, b.discount});
    // Without this, two empty lists would compare equal and the test would pass without having
    // compared anything.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got.applied, want);
}

TEST(SlabPrice, GreatestMinimumNotAboveTheQuantity)
{
    auto slab = [](qint64 product, double min, double price) {
        PriceListItem s;
        s.productId = product;
        s.minQty = min;
        s.unitPrice = price;
        return s;
    };
    // The slabs are out of order and mixed with another product's, so the rule has to look through
    // all of them and not stop at the first that fits.
    const std::vector<PriceListItem> slabs{slab(7, 5, 95), slab(7, 1, 100), slab(8, 1, 50), slab(7, 10, 90), slab(7, 10, 89)};
    // A quantity of 4 reaches the minimum of 1 but not 5, so the price is 100; at exactly 5 the
    // next slab already applies.
    EXPECT_EQ(slabPrice(slabs, 7, 4), 100);
    EXPECT_EQ(slabPrice(slabs, 7, 5), 95);
    EXPECT_EQ(slabPrice(slabs, 7, 12), 90); // the first of the two at 10
    // Below the lowest minimum there is no slab price at all. The result is empty, not 0, so it
    // cannot be taken for a free product.
    EXPECT_EQ(slabPrice(slabs, 7, 0.5), std::nullopt);
    EXPECT_EQ(slabPrice(slabs, 9, 5), std::nullopt);
}

TEST(TargetProgress, CountsLiveInvoicesOfTheMonthInBaseCurrency)
{
    auto invoice = [](const QString& status, QDateTime at, double total, std::optional<QString> currency = std::nullopt,
                       std::optional<double> rate = std::nullopt) {
        Invoice i;
        i.status = status;
        i.createdAt = at;
        i.grandTotal = total;
        i.currency = currency;
        i.exchangeRate = rate;
        return i;
    };
    auto target = [](const QString& month, double amount, std::optional<qint64> employee = std::nullopt) {
        SalesTarget t;
        t.periodMonth = month;
        t.targetAmount = amount;
        t.employeeId = employee;
        return t;
    };
    // January adds up to 1000 + 500 + 10 x 120 = 2700, the last being dollars turned into base
    // currency at the invoice's rate. Voided, cancelled and draft invoices are skipped whatever
    // their letter case. The last invoice is at midnight on 1 February in Dhaka, still 31 January
    // in UTC, and must count for February.
    const std::vector<Invoice> invoices{
        invoice(u"Paid"_s, QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone("Asia/Dhaka")), 1000), // late on the 31st: January
        invoice(u"Pending"_s, QDateTime(QDate(2025, 1, 2), QTime(9, 0), QTimeZone("Asia/Dhaka")), 500),
        invoice(u"Partial"_s, QDateTime(QDate(2025, 1, 3), QTime(9, 0), QTimeZone("Asia/Dhaka")), 10, u"USD"_s, 120),
        invoice(u"VOIDED"_s, QDateTime(QDate(2025, 1, 4), QTime(9, 0), QTimeZone("Asia/Dhaka")), 9999),
        invoice(u"Cancelled"_s, QDateTime(QDate(2025, 1, 4), QTime(9, 0), QTimeZone("Asia/Dhaka")), 9999),
        invoice(u"draft"_s, QDateTime(QDate(2025, 1, 4), QTime(9, 0), QTimeZone("Asia/Dhaka")), 9999),
        invoice(u"Paid"_s, QDateTime(QDate(2025, 2, 1), QTime(0, 0), QTimeZone("Asia/Dhaka")), 70),
    };
    const auto progress = targetProgress(
        {target(u"2025-01"_s, 5000), target(u"2025-01"_s, 1000, 4), target(u"2025-02"_s, 0), target(u"2025-02"_s, 50)},
        invoices);
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_DOUBLE_EQ(progress[0].achieved, 2700);
    EXPECT_TRUE(progress[0].wholeShop);
    // 2700 of 5000 is 0.54.
    EXPECT_DOUBLE_EQ(progress[0].fraction(), 0.54);
    EXPECT_DOUBLE_EQ(progress[1].achieved, 0); // a salesperson's target
    EXPECT_FALSE(progress[1].wholeShop);
    // A target of 0 must not be divided by, even though February has sales of 70.
    EXPECT_DOUBLE_EQ(progress[2].fraction(), 0); // a target of 0
    // 70 against a target of 50 would be 1.4; the fraction stops at 1.
    EXPECT_DOUBLE_EQ(progress[3].fraction(), 1); // more than the target
}

TEST(PeriodMonth, OnlyMonthsOneToTwelve)
{
    for (const char* ok : {"2025-01", "2025-12", "1999-09"})
        EXPECT_TRUE(isPeriodMonth(QString::fromLatin1(ok))) << ok;
    // The whole text has to match: "2025-01-01" begins with a valid month and still fails, as does
    // a single-digit month or a letter in place of a digit.
    for (const char* bad : {"2025-13", "2025-00", "2025-1", "25-01", "2025-01-01", "", "2025-1a"})
        EXPECT_FALSE(isPeriodMonth(QString::fromLatin1(bad))) << bad;
}

TEST(SpreadDiscount, SharesByGrossRoundedToFourDecimals)
{
    // The gross is 400, so the 40 splits into 10 and 30, which is 10 percent of each line. The
    // line priced 0 has no gross to divide by and gets 0.
    const auto pct = spreadDiscountPercents({{1, 1, 100}, {2, 1, 300}, {3, 2, 0}}, 40);
    ASSERT_EQ(pct.size(), 3u);
    EXPECT_DOUBLE_EQ(pct[0], 10);
    EXPECT_DOUBLE_EQ(pct[1], 10);
    EXPECT_DOUBLE_EQ(pct[2], 0);
    // A third of 10 over three equal lines: 3.3333 each, as a percent of 33.33.
    const auto thirds = spreadDiscountPercents({{1, 1, 33.33}, {2, 1, 33.33}, {3, 1, 33.33}}, 10);
    // The share is rounded, the percent is not: 3.3333 of 33.33 is about 10.0009, where an
    // unrounded third would give about 10.0010.
    EXPECT_DOUBLE_EQ(thirds[0], 3.3333 / 33.33 * 100);
}

} // namespace pricing_rules_test
} // namespace brovan
