/*
 * Ties the order-dates form to the process-wide purchase order cart, decides which price a line
 * opens with and turns a cart snapshot into a stored order through the order service.
 */
#include "features/purchases/providers/purchase_order_form_controller.h"

#include "core/utils/fmt.h"
#include "features/purchases/providers/purchase_carts.h"
#include "features/purchases/providers/purchase_providers.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PurchaseOrderFormController::PurchaseOrderFormController(QObject* parent)
    : OrderDatesFormController(PoCartNotifier::instance().documentCart(),
          {u"purchasing.po.create"_s, u"auto.add_at_least_one_product"_s, u"auto.purchase_order_saved"_s,
              u"ui_purchases.error_x"_s},
          parent)
{
}

QString PurchaseOrderFormController::initialPriceText(const QVariantMap& product, const QVariantMap& existing) const
{
    // Cost applies only when there is a product and no existing line. A missing or unreadable cost
    // reads as 0 and, like a negative or non-finite one, falls through to priceTextFor.
    if (existing.isEmpty() && !product.isEmpty()) {
        const double cost = product.value(u"costPrice"_s).toDouble();
        if (std::isfinite(cost) && cost > 0)
            return Fmt::fixed(cost);
    }
    return priceTextFor(product, existing);
}

QCoro::Task<qint64> PurchaseOrderFormController::store(DocumentCart::Cart::State snapshot) const
{
    // Lines, discount, tax and totals come from the snapshot, while both dates are read from the
    // form at this call.
    const PoCartState s = PoCartNotifier::stateOf(snapshot);
    const std::optional<qint64> supplier = s.selectedSupplier ? std::optional<qint64>(s.selectedSupplier->id) : std::nullopt;
    return PurchaseProviders::purchaseOrderServiceProvider().createOrder(
        orderDate(), laterDate(), s.items, supplier, s.subTotal(), s.discount, s.tax, s.grandTotal());
}

} // namespace brovan
