#pragma once

#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/cart_notifier.h"

#include <QCoroTask>
#include <functional>

namespace brovan {

// How the customer pays: the payment dialog's legs (amounts above 0, in its order) and
// whether money beyond the total goes to the customer's account.
struct CounterTender {
    std::vector<FastBillingPaymentLeg> legs;
    bool keepExcessAsAdvance = false;
};

// The counter's checkout, apart from any screen: it runs to its end even when the
// counter closes meanwhile, so a recorded sale always leaves the cart and a failed one
// always leaves it as it was.
namespace CounterCheckout {

// The sale request for the cart as it stands: the customer's server id (none for a
// walk-in or a customer the server does not know yet), one line per cart line with its
// product's server id when the product has one, both discounts together when above 0.
FastBillingRequest requestFor(const CartState& cart, const std::function<std::optional<QString>(qint64)>& serverIdOf,
    const CounterTender& tender);
// Freezes the cart, sends the sale under the client request id of the cart's revision,
// and on success forgets the id and empties the cart; on failure the cart and the id
// stay (the next Pay of the same cart retries under that id, whatever legs it is paid
// in) and the failure is rethrown.
QCoro::Task<FastBillingResult> run(PosOnlineRepository* repository, CartNotifier* cart, FastBillingRequest request);

} // namespace CounterCheckout

} // namespace brovan
