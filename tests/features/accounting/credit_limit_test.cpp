// The credit-limit check against a due summed from the customer's invoices, as the dues
// are: a sale that brings the customer exactly to the limit is within it, to the paisa.
#include "features/accounting/domain/credit_limit.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace credit_limit_test {

// Three invoices summed in binary leave a hair above their due of 5,912.88, and 5,912.88
// plus 87.12 lands on 6,000.000000000001: the limit of 6,000 reached, not passed.
TEST(CreditLimitCheck, ASaleThatReachesTheLimitToThePaisaIsWithinIt)
{
    const std::vector<DueParty> parties{{5, u"customer"_s, 0, std::nullopt}};
    std::vector<DueDocument> invoices;
    for (const double total : {2969.13, 2285.23, 658.52})
        invoices.push_back({5, u"unpaid"_s, total, 0, std::nullopt, std::nullopt, false});
    const PartyDueMap dues = computeCustomerDues(parties, invoices, {});
    ASSERT_NEAR(dues.value(5), 5912.88, 1e-9);

    const struct {
        double limit;
        double amount;
        bool exceeded;
    } cases[] = {
        {6000, 87.12, false}, // exactly the limit
        {6000, 87.11, false},
        {6000, 87.13, true}, // a paisa past it
        {5912.88, 0, false}, // the due alone is the limit
        {5912.87, 0, true},
    };
    for (const auto& c : cases) {
        const CreditLimitCheck r = checkCreditLimit(dues, 5, 0, c.limit, c.amount);
        EXPECT_EQ(r.exceeded, c.exceeded) << "limit " << c.limit << ", sale " << c.amount;
        EXPECT_NEAR(r.projected, 5912.88 + c.amount, 1e-9);
    }
}

} // namespace credit_limit_test
} // namespace brovan
