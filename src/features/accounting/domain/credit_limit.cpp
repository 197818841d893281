#include "features/accounting/domain/credit_limit.h"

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
    r.exceeded = r.projected > creditLimit;
    return r;
}

} // namespace brovan
