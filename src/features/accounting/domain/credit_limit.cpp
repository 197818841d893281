#include "features/accounting/domain/credit_limit.h"

#include "core/utils/rounding.h"

#include <cmath>

namespace brovan {

CreditLimitCheck checkCreditLimit(
    const PartyDueMap& dues, qint64 customerId, double openingBalance, double creditLimit, double amount)
{
    CreditLimitCheck r;
    r.limit = creditLimit;
    if (!std::isfinite(creditLimit) || creditLimit <= 0)
        return r;
    const auto it = dues.constFind(customerId);
    const double due = it != dues.constEnd() ? it.value() : openingBalance;
    r.projected = due + (std::isfinite(amount) ? amount : 0.0);
    // To the paisa: a due summed from invoices carries binary dust (5,912.88 reads
    // 5,912.880000000001), and a sale that brings it exactly to the limit is within it.
    r.exceeded = Rounding::halfUp(r.projected, 2) > Rounding::halfUp(creditLimit, 2);
    return r;
}

} // namespace brovan
