#pragma once

#include "core/domain/line_cart.h"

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
// place. It outlives its form, so lines left unsaved are there on the next visit; it
// holds local ids, so it empties itself when the database is replaced or reset.
// `saving` is true while a save of this cart runs, whichever form started it, so a form
// opened again meanwhile cannot store the same document a second time. A save freezes
// the cart: every change is refused until it ends, so the lines stored are the lines
// that leave the cart when the save succeeds (a line added meanwhile is never lost).
class DocumentCart : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantMap customer READ customer NOTIFY changed)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY changed)
    Q_PROPERTY(double discount READ discount NOTIFY changed)
    Q_PROPERTY(double tax READ tax NOTIFY changed)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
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
    bool saving() const { return m_saving; }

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
    Q_INVOKABLE void clear();

    // False when a save of this cart is running already. From here on the cart takes no
    // changes until endSave, which empties it first when the document was stored.
    bool beginSave();
    void endSave(bool stored);

    // A contact row from the fields of a party picker's row (camelCase names).
    static std::optional<Customer> customerFromMap(const QVariantMap& party);

signals:
    void changed();
    void savingChanged();

private:
    void announce(bool changedState);
    // Empties the cart, saving or not.
    void drop();

    Cart m_cart;
    QVariantMap m_customerMap;
    bool m_saving = false;
};

// The process-wide carts (made on first use, kept for the process).
DocumentCart& quotationCartProvider();
DocumentCart& salesOrderCartProvider();

} // namespace brovan
