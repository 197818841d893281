#pragma once

#include "features/sales/providers/cart_state.h"
#include "features/sales/providers/pricing_providers.h"

#include <QObject>
#include <memory>

namespace brovan {

class AppDatabase;

// The one sales cart of the process, shared by the counter, the held carts, the
// new-sale screen and the party screens that preset its customer. It decides a new
// line's price (default slabs, then wholesale or sale price), works the promotions out
// again after every change of lines (never after a change of customer or manual
// discount) and publishes each change as one new immutable state. It runs on the UI
// thread and never waits: the slabs, promotions and settings it reads are live
// queries kept loaded. The cart holds local ids, so it empties itself when the
// database is replaced or reset.
class CartNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY changed)
    Q_PROPERTY(double vatAmount READ vatAmount NOTIFY changed)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY changed)
    Q_PROPERTY(double discount READ discount NOTIFY changed)
    Q_PROPERTY(double promoDiscount READ promoDiscount NOTIFY changed)
    Q_PROPERTY(bool checkoutRunning READ checkoutRunning NOTIFY checkoutRunningChanged)
public:
    explicit CartNotifier(std::unique_ptr<CartPricingSource> pricing = nullptr, QObject* parent = nullptr);
    ~CartNotifier() override;

    const CartState& state() const { return *m_state; }
    // The current state as a value that stays valid after later changes.
    std::shared_ptr<const CartState> snapshot() const { return m_state; }

    // One more unit: a new line at the default price, or the line's quantity + 1 with
    // the slab price of the new quantity when a slab boundary is crossed (a typed
    // price survives otherwise).
    void addProduct(const Product& product);
    // Puts a line with exactly this quantity and price (in place of the product's line).
    void addItemWithDetails(const Product& product, double quantity, double unitPrice);
    // A stored document's lines as they are, in place of the cart's (an edit opening).
    void loadStoredLines(std::vector<InvoiceItemData> items);
    // 0 or below removes the line; a quantity slab prices it as `addProduct` would.
    void updateQuantity(qint64 productId, double quantity);
    void updateUnitPrice(qint64 productId, double unitPrice);
    // The unit price the product's line would have at `quantity`, as updateQuantity
    // prices it (none when the cart holds no line of it).
    std::optional<double> unitPriceAt(qint64 productId, double quantity) const;
    void removeProduct(qint64 productId);
    // Lines, prices and both discounts stay as they are.
    void setCustomer(std::optional<Customer> customer);
    void setDiscount(double amount);
    void clearCart();

    // Starts the pricing queries of the current database once it is open (the session
    // does it when it opens the company's database, and the cart's provider on every
    // use), so they have loaded before the first line is added.
    void keepPricingLoaded();

    // A checkout freezes the cart: from beginCheckout to endCheckout every change above
    // is refused, so the lines sent are the lines that leave the cart when it succeeds.
    bool checkoutRunning() const { return m_checkoutRunning; }
    void beginCheckout();
    void endCheckout();
    // The counter's sale of this cart whose answer was lost (or is on its way) is in
    // doubt: until the server settles it the cart refuses every change as during a
    // checkout, so the only sale that can leave it is that same request again. A parked
    // cart takes its sale in doubt along (`saleKey` names it while it is the cart's).
    static QString saleKey();
    bool saleInDoubt() const;
    // The same for the new-sale form's sale of this cart: it locks the cart too.
    static QString formSaleKey();
    // The doubt moved (an attempt began or was settled, a parked sale came or went).
    void noteDoubtMoved();
    // Counts the revisions of this cart.
    quint64 revision() const { return m_revision; }

    int itemCount() const { return int(m_state->items().size()); }
    double subTotal() const { return m_state->subTotal(); }
    double vatAmount() const { return m_state->vatAmount(); }
    double grandTotal() const { return m_state->grandTotal(); }
    double discount() const { return m_state->discount(); }
    double promoDiscount() const { return m_state->promoDiscount(); }

signals:
    void changed();
    void checkoutRunningChanged();
    void doubtChanged();

private:
    double defaultPrice(const Product& product);
    // The product's price before any quantity slab: its wholesale price for a wholesale
    // customer or trade, else its retail price.
    double listPrice(const Product& product) const;
    // The line at a new quantity, priced as a line built up to it one unit at a time
    // would be: entering a slab of another price takes that price, leaving every slab
    // takes the product's price back, and a typed price stays otherwise.
    void setQuantityRepriced(InvoiceItemData& line, double quantity) const;
    // The lines with the promotions worked out for them, as the next state.
    void commitLines(std::vector<InvoiceItemData> items);
    // Neither a checkout nor a sale in doubt holds the cart.
    bool frozen() const;
    // A new state; anything but the same sale again starts a new revision.
    void publish(CartState next, bool newRevision = false);
    void startRevision();
    // Another company's file or a reset: the lines go, checkout or not.
    void dropForNewDatabase();

    std::unique_ptr<CartPricingSource> m_pricing;
    std::shared_ptr<const CartState> m_state;
    bool m_checkoutRunning = false;
    quint64 m_revision = 0;
};

// The process-wide cart (made on first use, kept for the process).
CartNotifier& cartProvider();
// From the database's opening on (at once when it is open already), the process-wide
// cart's pricing queries are kept loaded; this never opens the database itself.
void keepCartPricingLoaded(AppDatabase& db);
// Tests: a fresh cart over the given source (none: the live one).
void resetCartForTests(std::unique_ptr<CartPricingSource> pricing = nullptr);

} // namespace brovan
