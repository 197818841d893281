#pragma once

#include "core/domain/line_cart.h"
#include "features/purchases/data/purchase_online_repository.h"
#include "features/sales/data/invoice_item_data.h"

#include <QDate>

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
// While a save runs, and while a purchase sent from it is in doubt (its answer lost,
// `saleKey`), the cart takes no changes (the callers are told): the only purchase that
// can leave it then is that same request again, and what a success clears is what was
// sent.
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
    // line already (the cost given is then ignored). Every change below is refused
    // (false, nothing changes) while a save runs.
    bool addProduct(const Product& product, double unitCost);
    // 0 or less removes the line.
    Q_INVOKABLE bool updateQuantity(qint64 productId, double quantity);
    // A negative or not finite cost changes nothing.
    Q_INVOKABLE bool updateUnitPrice(qint64 productId, double unitCost);
    Q_INVOKABLE bool removeProduct(qint64 productId);
    bool setSupplier(const Customer& supplier);
    // From a party row's fields (camelCase, as the party views give them); an empty map
    // keeps the supplier. For the supplier profile's "new purchase". False when refused.
    Q_INVOKABLE bool setSupplierFrom(const QVariantMap& party);
    // The chosen supplier's row read again (same local id: a server id come back from
    // the sync, a phone changed). The same supplier, so the kept request stays.
    void refreshSupplier(const Customer& row);
    // Stored as given: the form clamps it.
    Q_INVOKABLE bool setDiscount(double amount);
    Q_INVOKABLE bool clearCart();

    // False when a save of this cart runs already.
    bool beginSave();
    void endSave();

    // The key the new purchase of this cart is held under while in doubt.
    static QString saleKey();
    bool locked() const;

signals:
    void changed();
    void savingChanged();

private:
    friend PurchaseCartNotifier& purchaseCartProvider();
    friend void resetPurchaseCartForTests();
    PurchaseCartNotifier();
    bool announce(bool changedState);
    void dropForNewDatabase();

    Cart m_cart;
    bool m_saving = false;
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
