#pragma once

#include "core/domain/line_cart.h"
#include "features/sales/data/invoice_item_data.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brovan {

using PurchaseCartState = LineCartState<InvoiceItemData>;

// The one purchase cart of the process (purchaseCartProvider): the supplier, the lines
// (one per product, in first-added order, VAT rate always 0) and the bill discount as
// an amount, kept unrounded. It outlives the new-purchase form, so an unsaved purchase
// is there again on the next visit; only a successful save, clearCart or a database of
// another company (its lines name local ids) empties it. Adding a product again gives
// one more unit at the line's own cost.
//
// The purchase it holds carries a client request id from its first send until the
// server has taken it, so a send repeated after a lost answer is one purchase. While a
// save runs the cart takes no changes, so what a success clears is what was sent.
class PurchaseCartNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY changed)
    Q_PROPERTY(double discount READ discount NOTIFY changed)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY changed)
    Q_PROPERTY(bool hasSupplier READ hasSupplier NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    using Cart = LineCart<AddAgain::OneMoreUnit, InvoiceItemData>;

    const PurchaseCartState& state() const { return m_cart.state(); }
    const std::optional<Customer>& selectedSupplier() const { return state().party; }

    int itemCount() const { return int(state().items.size()); }
    double subTotal() const { return state().subTotal(); }
    double discount() const { return state().discount; }
    // subTotal − discount; below 0 when lines went after a discount was set.
    double grandTotal() const { return state().grandTotal(); }
    bool hasSupplier() const { return state().party.has_value(); }
    bool saving() const { return m_saving; }

    // One unit at this cost, or one more unit at the line's cost when the product has a
    // line already (the cost given is then ignored).
    void addProduct(const Product& product, double unitCost);
    // 0 or less removes the line.
    Q_INVOKABLE void updateQuantity(qint64 productId, double quantity);
    // A negative or not finite cost changes nothing.
    Q_INVOKABLE void updateUnitPrice(qint64 productId, double unitCost);
    Q_INVOKABLE void removeProduct(qint64 productId);
    void setSupplier(const Customer& supplier);
    // From a party row's fields (camelCase, as the party views give them); an empty map
    // keeps the supplier. For the supplier profile's "new purchase".
    Q_INVOKABLE void setSupplierFrom(const QVariantMap& party);
    // Stored as given: the form clamps it.
    Q_INVOKABLE void setDiscount(double amount);
    Q_INVOKABLE void clearCart();

    // False when a save of this cart runs already.
    bool beginSave();
    void endSave();

    // The client request id of the purchase the cart holds, kept with the request it was
    // made for (its JSON without the id): the same request again gets the same id, any
    // other a new one.
    QString requestIdFor(const QByteArray& request);
    void forgetRequestId();
    QString pendingRequestId() const { return m_pendingRequestId; }

signals:
    void changed();
    void savingChanged();

private:
    friend PurchaseCartNotifier& purchaseCartProvider();
    friend void resetPurchaseCartForTests();
    PurchaseCartNotifier();
    void announce(bool changedState);
    void dropForNewDatabase();

    Cart m_cart;
    bool m_saving = false;
    QString m_pendingRequestId;
    QByteArray m_pendingRequest;
};

// The process-wide purchase cart (made on first use, kept for the process).
PurchaseCartNotifier& purchaseCartProvider();
// Tests: a fresh, empty cart.
void resetPurchaseCartForTests();

// The process-wide purchase cart for the views, as the singleton `PurchaseCart`.
struct PurchaseCartQml {
    Q_GADGET
    QML_FOREIGN(brovan::PurchaseCartNotifier)
    QML_NAMED_ELEMENT(PurchaseCart)
    QML_SINGLETON
public:
    static PurchaseCartNotifier* create(QQmlEngine*, QJSEngine*);
};

} // namespace brovan
