#pragma once

#include "features/accounting/domain/party_dues.h"

#include <QtGlobal>
#include <optional>

namespace brovan {

// Whether a sale of `amount` takes a customer past the credit limit: the customer's
// due (from the resolved dues, else the opening balance) plus the amount, against the
// limit. A limit of 0 or less means none; reaching the limit exactly is still within it.
struct CreditLimitCheck {
    bool exceeded = false;
    double limit = 0;
    double projected = 0;
};

CreditLimitCheck checkCreditLimit(
    const PartyDueMap& dues, qint64 customerId, double openingBalance, double creditLimit, double amount);

} // namespace brovan
