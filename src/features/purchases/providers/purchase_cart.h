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

// A purchase sent and not yet taken by the server: the request as it went (with its
// client request id) and the form's own values it was built from, so a form opened
// again shows them and a retry is the same request.
struct PendingPurchase {
    PurchaseRequest request;
    QString paidText;
    QString notes;
    QString paymentMethod;
    QDate purchaseDate;
};

// The one purchase cart of the process (purchaseCartProvider): the supplier, the lines
// (one per product, in first-added order, VAT rate always 0) and the bill discount as
// an amount, kept unrounded. It outlives the new-purchase form, so an unsaved purchase
// is there again on the next visit; only a successful save, clearCart or a database of
// another company (its lines name local ids) empties it. Adding a product again gives
// one more unit at the line's own cost.
//
// The purchase it holds keeps the request it was sent as (client request id included)
// from its first send until the server has taken it, so a send repeated after a lost
// answer, from this form or one opened again, is one purchase. Any change of the lines,
// the supplier or the discount makes it another purchase: the kept request goes. While
// a save runs the cart takes no changes (the callers are told), so what a success
// clears is what was sent.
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

    // The purchase sent and not yet taken, while the cart is unchanged since.
    const std::optional<PendingPurchase>& pending() const { return m_pending; }
    // Keeps this request as the one sent; its id is the one given, or a new one.
    QString holdRequest(PendingPurchase sent);
    void forgetRequestId();
    QString pendingRequestId() const { return m_pending ? m_pending->request.clientRequestId : QString(); }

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
    std::optional<PendingPurchase> m_pending;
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
