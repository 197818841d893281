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
// What a checkout ended with: the server's answer, and whether it answers the request
// held in doubt from an earlier attempt (then what the screen shows is what the server
// stored, whatever the cart or the tenders of this press were).
struct CounterSale {
    FastBillingResult result;
    bool resent = false;
    // The answer's figures are not those of the request sent.
    bool answersAnother = false;
};

// Freezes the cart and sends the sale. While an earlier sale of the cart is in doubt that
// same request (id, lines and tenders) goes again instead of `request`. On success the
// sale is settled and the cart empties; on failure the cart stays as it was, locked while
// the answer may have been lost, and the failure is rethrown.
QCoro::Task<CounterSale> run(PosOnlineRepository* repository, CartNotifier* cart, FastBillingRequest request);

// The key of a parked cart's sale in doubt.
QString parkedSaleKey(const QString& heldKey);

// The lines of a sale request held in doubt, as its banner names them: named from the
// request itself, since after a restart the cart is empty and the banner is all that
// shows what is in doubt.
QString heldLinesText(const QJsonObject& body);
// The cart a sale request was made of, read back from the request (as `requestFor`
// wrote it): its lines with their own promotions and the bill's discount, so a receipt
// of a sale held in doubt shows its goods after a restart has emptied the cart.
CartState cartOfRequest(const QJsonObject& body);

// A sale's lines against the batches held here: a line that only expired stock could
// cover refuses the sale with a reason naming the batch, or, where the shop sells
// expired stock (`sellsExpired`, asked only then; a failure to ask counts as no),
// lets it go with a warning. Neither when the stock is in date.
struct ExpiryVerdict {
    QString refusal;
    QString warning;
};
QCoro::Task<ExpiryVerdict> checkExpiredStock(std::vector<InvoiceItemData> lines, std::function<QCoro::Task<bool>()> sellsExpired);

} // namespace CounterCheckout

} // namespace brovan
