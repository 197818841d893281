#include "features/sales/providers/counter_checkout.h"

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CounterCheckout {

FastBillingRequest requestFor(const CartState& cart, const std::function<std::optional<QString>(qint64)>& serverIdOf,
    const CounterTender& tender)
{
    FastBillingRequest r;
    if (const auto& customer = cart.selectedCustomer(); customer && customer->remoteId && !customer->remoteId->isEmpty())
        r.customerId = customer->remoteId;
    for (const InvoiceItemData& line : cart.items()) {
        FastBillingItem item;
        if (const auto id = serverIdOf(line.productId); id && !id->isEmpty())
            item.productId = id;
        item.description = line.name;
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.vatRate = line.vatRate;
        r.items.push_back(std::move(item));
    }
    const double discount = cart.discount() + cart.promoDiscount();
    if (discount > 0)
        r.discount = discount;
    r.payments = tender.legs;
    r.keepExcessAsAdvance = tender.keepExcessAsAdvance;
    return r;
}

QCoro::Task<FastBillingResult> run(PosOnlineRepository* repository, CartNotifier* cart, FastBillingRequest request)
{
    cart->beginCheckout();
    const QString requestId = cart->requestIdFor();
    FastBillingResult result;
    try {
        result = co_await repository->createFastBilling(requestId, request);
    } catch (...) {
        cart->endCheckout();
        throw;
    }
    cart->forgetRequestId();
    cart->endCheckout();
    cart->clearCart();
    co_return result;
}

} // namespace brovan::CounterCheckout
