/*
 * Checks how a line is split into gross, discount, VAT and total, and how lines add up. The sum
 * test reuses two lines of the case table, so its totals can be followed back to their figures.
 */
#include "core/domain/vat_lines.h"

#include <gtest/gtest.h>

using namespace brovan;

namespace {

struct VatCase {
    VatLineInput in;
    VatLineResult out;
};
class VatLine : public ::testing::TestWithParam<VatCase> { };

TEST_P(VatLine, RoundsEachStepToFourDecimals)
{
    const auto r = splitVatLine(GetParam().in);
    const auto& e = GetParam().out;
    EXPECT_DOUBLE_EQ(r.gross, e.gross);
    EXPECT_DOUBLE_EQ(r.discount, e.discount);
    EXPECT_DOUBLE_EQ(r.vat, e.vat);
    EXPECT_DOUBLE_EQ(r.total, e.total);
}

// 2 at 49.99 is 99.98 gross; less 5% (4.999) leaves 94.981, and 7.5% of that, 7.123575, is kept as
// 7.1236, so the total is 102.1046. A negative or NaN VAT rate counts as 0, but a discount over
// 100% is not capped and turns VAT and total negative.
INSTANTIATE_TEST_SUITE_P(Cases, VatLine,
    ::testing::Values(VatCase{{1, 100, 10, 15}, {100, 10, 13.5, 103.5}},
        VatCase{{2, 49.99, 5, 7.5}, {99.98, 4.999, 7.1236, 102.1046}},
        VatCase{{1, 99.99, 12.5, 15}, {99.99, 12.4988, 13.1237, 100.6149}}, // 12.49875 half up
        VatCase{{3, 33.333333, 0, 0}, {100, 0, 0, 100}},
        VatCase{{1, 100, 10, -5}, {100, 10, 0, 90}}, VatCase{{1, 100, 10, 0}, {100, 10, 0, 90}},
        VatCase{{1, 100, 0, std::numeric_limits<double>::quiet_NaN()}, {100, 0, 0, 100}},
        VatCase{{1, 10, 150, 15}, {10, 15, -0.75, -5.75}}));

TEST(VatTotalsSum, SumsRoundedLinesOnce)
{
    const auto t = sumVatLines({{1, 100, 10, 15}, {2, 49.99, 5, 7.5}});
    EXPECT_DOUBLE_EQ(t.subtotal, 199.98);
    EXPECT_DOUBLE_EQ(t.vat, 20.6236);
    EXPECT_DOUBLE_EQ(t.total, 205.6046);
    const auto empty = sumVatLines({});
    EXPECT_EQ(empty.subtotal, 0);
    EXPECT_EQ(empty.vat, 0);
    EXPECT_EQ(empty.total, 0);
    // Many lines of 0.1: the plain sum drifts, the rounded sum does not.
    QList<VatLineInput> tenths(30, VatLineInput{1, 0.1, 0, 0});
    EXPECT_DOUBLE_EQ(sumVatLines(tenths).total, 3.0);
}

} // namespace
