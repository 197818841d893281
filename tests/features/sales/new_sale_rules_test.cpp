// The new-sale form's arithmetic as tables of cases: the balance block (previous due,
// total receivable, outstanding, excess), the excess choice and its lapse, the bill
// discount and its percent to 6 decimals, the price a product is offered at.
#include "features/sales/domain/new_sale_rules.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace new_sale_rules_test {

using namespace NewSaleRules;

struct BalanceCase {
    const char* name;
    bool customer;
    double due;
    double received;
    double total;
    ExcessMode effective;
    double receivable, outstanding, excess, left;
    bool showDue, billOnly, notice, cleared, confirm;
};

class BalanceTable : public ::testing::TestWithParam<BalanceCase> { };

TEST_P(BalanceTable, Figures)
{
    const BalanceCase& c = GetParam();
    const Balance b = balance(c.customer, c.due, true, c.received, c.total, c.effective);
    EXPECT_DOUBLE_EQ(b.totalReceivable, c.receivable);
    EXPECT_DOUBLE_EQ(b.outstanding, c.outstanding);
    EXPECT_DOUBLE_EQ(b.excess, c.excess);
    EXPECT_DOUBLE_EQ(b.leftOnAccount, c.left);
    EXPECT_EQ(b.showPreviousDue, c.showDue);
    EXPECT_EQ(b.showBillOnly, c.billOnly);
    EXPECT_EQ(b.showExcessNotice, c.notice);
    EXPECT_EQ(b.cleared, c.cleared);
    EXPECT_EQ(b.confirmBeforeCompleting, c.confirm);
}

INSTANTIATE_TEST_SUITE_P(NewSale, BalanceTable,
    ::testing::Values(
        // A walk-in sale ignores any due: nothing to show, the whole total outstanding.
        BalanceCase{"walkIn", false, 100, 0, 500, ExcessMode::None, 500, 500, -500, 0, false, false, false, false, false},
        BalanceCase{"owes100", true, 100, 0, 500, ExcessMode::None, 600, 600, -600, 0, true, true, false, false, false},
        BalanceCase{"billOnly", true, 100, 500, 500, ExcessMode::None, 600, 100, -100, 0, true, true, false, false, false},
        // 650 for 600: cleared, 50 in excess; kept on account only when chosen.
        BalanceCase{"excessChange", true, 100, 650, 500, ExcessMode::None, 600, -50, 50, 0, true, true, true, true, false},
        BalanceCase{"excessKept", true, 100, 650, 500, ExcessMode::Advance, 600, -50, 50, 50, true, true, true, true, true},
        // A credit of 250: receivable 250, nothing to bill beyond the total.
        BalanceCase{"credit", true, -250, 0, 500, ExcessMode::None, 250, 250, -250, 0, true, false, false, false, false},
        BalanceCase{"tinyDue", true, 0.004, 0, 10, ExcessMode::None, 10.004, 10.004, -10.004, 0, false, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewSaleRules, NoExcessNoticeWhileTheSummaryLoads)
{
    EXPECT_FALSE(balance(true, 100, false, 650, 500, ExcessMode::None).showExcessNotice);
    EXPECT_TRUE(balance(false, 0, true, 650, 500, ExcessMode::None).showExcessNotice);
}

TEST(NewSaleRules, TheExcessChoiceLapsesWithTheCustomerOrTheTotal)
{
    const ExcessChoice kept{ExcessMode::Advance, u"7"_s, 500.0};
    EXPECT_EQ(effectiveExcess(kept, u"7"_s, 500), ExcessMode::Advance);
    EXPECT_EQ(effectiveExcess(kept, u"7"_s, 520), ExcessMode::None); // a line added
    EXPECT_EQ(effectiveExcess(kept, u"8"_s, 500), ExcessMode::None); // another customer
    EXPECT_EQ(effectiveExcess(kept, QString(), 500), ExcessMode::None); // walk-in
    EXPECT_EQ(effectiveExcess(ExcessChoice{}, QString(), -1), ExcessMode::None); // no choice: total counts as -1
    EXPECT_EQ(effectiveExcess(ExcessChoice{ExcessMode::Change, QString(), 0.0}, QString(), 0), ExcessMode::Change);
}

TEST(NewSaleRules, DiscountAmountsAndTheirClamp)
{
    struct Case {
        const char* text;
        DiscountType type;
        double subTotal;
        double expected;
    } cases[] = {
        {"10", DiscountType::Percent, 250, 25},
        {"25", DiscountType::Amount, 250, 25},
        {"400", DiscountType::Amount, 250, 250}, // cut to the subtotal
        {"150", DiscountType::Percent, 250, 250},
        {"-5", DiscountType::Amount, 250, 0},
        {"abc", DiscountType::Amount, 250, 0},
        {"", DiscountType::Percent, 250, 0},
        {"১০", DiscountType::Amount, 250, 10}, // Bengali digits read too
        {"10", DiscountType::Amount, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(discountAmount(QString::fromUtf8(c.text), c.type, c.subTotal), c.expected) << c.text;
}

// The sale's amounts are read as every other typed number is: the two groupings, the
// taka sign, no exponent and the one cap, so a form here cannot read what another refuses.
TEST(NewSaleRules, AmountsAreReadByTheSharedReader)
{
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"1,250", 1250}, {"10,00,000", 1000000}, {"৳500", 500}, {"১,২৫০.৫", 1250.5}, {"  42.37 ", 42.37},
        {"1e3", std::nullopt}, {"1e300", std::nullopt}, {"1,5", std::nullopt}, {"10,00", std::nullopt},
        {"1000000000000.01", std::nullopt}, {"inf", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readDecimal(QString::fromUtf8(c.text)), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(discountAmount(u"1,000"_s, DiscountType::Amount, 5000), 1000);
    EXPECT_DOUBLE_EQ(discountAmount(u"1e3"_s, DiscountType::Amount, 5000), 0);
}

TEST(NewSaleRules, BillDiscountPercentToSixDecimals)
{
    EXPECT_DOUBLE_EQ(billDiscountPercent(20, 10, 300), 10); // manual and promotion together
    EXPECT_DOUBLE_EQ(billDiscountPercent(1, 0, 3), 33.333333);
    EXPECT_DOUBLE_EQ(billDiscountPercent(2, 0, 3), 66.666667);
    EXPECT_DOUBLE_EQ(billDiscountPercent(0, 0, 300), 0);
    EXPECT_DOUBLE_EQ(billDiscountPercent(5, 0, 0), 0);
}

TEST(NewSaleRules, AmountTextsAndReceivedLinks)
{
    EXPECT_EQ(amountText(150), u"150"_s);
    EXPECT_EQ(amountText(150.5), u"150.50"_s);
    EXPECT_EQ(amountText(120.5), u"120.50"_s);
    EXPECT_EQ(billOnlyText(500), u"500.00"_s);
    EXPECT_EQ(fullText(true, 100, 500), u"600.00"_s);
    EXPECT_EQ(fullText(false, 100, 500), u"500.00"_s);
    EXPECT_EQ(fullText(true, -50, 500), u"500.00"_s);
}

TEST(NewSaleRules, PriceForTierAndTrade)
{
    Product p;
    p.salePrice = 120;
    p.wholesalePrice = 100;
    EXPECT_DOUBLE_EQ(priceFor(p, u"wholesale"_s, u"retail"_s), 100);
    EXPECT_DOUBLE_EQ(priceFor(p, std::nullopt, u"wholesale"_s), 100); // walk-in in a wholesale shop
    EXPECT_DOUBLE_EQ(priceFor(p, u"retail"_s, u"wholesale"_s), 120);
    EXPECT_DOUBLE_EQ(priceFor(p, std::nullopt, u"retail"_s), 120);
    p.wholesalePrice = 0;
    EXPECT_DOUBLE_EQ(priceFor(p, u"wholesale"_s, u"retail"_s), 120);
}

TEST(NewSaleRules, BelowCostLinesOnlyAgainstAPositiveCost)
{
    const std::vector<InvoiceItemData> lines{{1, u"Tea"_s, 1, 90, 90, 0}, {2, u"Rice"_s, 1, 10, 10, 0}, {3, u"Salt"_s, 1, 5, 5, 0}};
    const auto below = belowCostLines(lines, {{1, 100.0}, {2, 0.0}, {3, 5.0}});
    ASSERT_EQ(below.size(), 1u);
    EXPECT_EQ(below[0].name, u"Tea"_s);
}

} // namespace new_sale_rules_test
} // namespace brovan
