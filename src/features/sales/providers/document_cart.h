#pragma once

#include "core/domain/line_cart.h"
#include "features/sales/providers/savable_cart.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

using QuotationCartItem = CartLine;
using SalesOrderCartItem = CartLine;
using QuotationCartState = LineCartState<CartLine>;
using SalesOrderCartState = LineCartState<CartLine>;

// The cart of the quotation form or of the sales-order form (one of each per process):
// customer, lines, discount and tax, with a product added again taking its line's
// place. It outlives its form, so lines left unsaved are there on the next visit; a
// line added while a save runs is refused, never lost.
class DocumentCart : public SavableCart {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantMap customer READ customer NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY changed)
    Q_PROPERTY(double discount READ discount NOTIFY changed)
    Q_PROPERTY(double tax READ tax NOTIFY changed)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY changed)
public:
    using Cart = LineCart<AddAgain::Replace>;
    explicit DocumentCart(QObject* parent = nullptr);

    const Cart::State& state() const { return m_cart.state(); }

    // The chosen customer as the party picker gives it (its fields by name), or empty.
    QVariantMap customer() const;
    // {productId, name, quantity, unitPrice, total} per line, in cart order.
    QVariantList lines() const;
    int itemCount() const { return int(state().items.size()); }
    double subTotal() const { return state().subTotal(); }
    double discount() const { return state().discount; }
    double tax() const { return state().tax; }
    double grandTotal() const { return state().grandTotal(); }

    void addItemWithDetails(const Product& product, double quantity, double unitPrice);
    Q_INVOKABLE void updateQuantity(qint64 productId, double quantity);
    Q_INVOKABLE void updateUnitPrice(qint64 productId, double unitPrice);
    Q_INVOKABLE void removeProduct(qint64 productId);
    void setCustomer(std::optional<Customer> customer);
    // From a party picker's row; an empty map keeps the customer.
    Q_INVOKABLE void setCustomerFrom(const QVariantMap& party);
    // False, changing nothing, while a save of the cart runs.
    Q_INVOKABLE bool setDiscount(double amount);
    Q_INVOKABLE bool setTax(double amount);

    // A contact row from the fields of a party picker's row (camelCase names).
    static std::optional<Customer> customerFromMap(const QVariantMap& party);

private:
    void announce(bool changedState);
    void drop() override;

    Cart m_cart;
    QVariantMap m_customerMap;
};

// The process-wide carts (made on first use, kept for the process).
DocumentCart& quotationCartProvider();
DocumentCart& salesOrderCartProvider();

} // namespace brovan
