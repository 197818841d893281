#pragma once

#include <QCoroTask>

#include "core/database/app_settings_stream.h"
#include "core/ui/form_controller.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/data/held_carts_store.h"
#include "features/sales/providers/counter_checkout.h"
#include "features/sales/providers/counter_product_grid.h"

#include <QPainter>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The counter's state: the product tiles over the active products, the lines of the
// one sales cart, the held sales, and the checkout. The cart belongs to the process;
// the counter neither loads nor clears it when it opens or closes. While a checkout
// runs the cart refuses every change (the lines sent are the lines sold).
class FastBillingController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CounterProductGrid* grid READ grid CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY productsStateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY productsStateChanged)
    // The product list is loaded, so every cart line can be named by its product's server
    // id: Pay waits for it (a cart kept from before would otherwise go out with no
    // product ids, and the server could not book its stock).
    Q_PROPERTY(bool productsReady READ productsReady NOTIFY productsStateChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // Per line: productId, name, quantity, unitPrice, qtyText, priceText, totalText.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY cartChanged)
    // Per applied promotion: name, amountText.
    Q_PROPERTY(QVariantList promotions READ promotions NOTIFY cartChanged)
    Q_PROPERTY(QVariant customer READ customer NOTIFY cartChanged)
    Q_PROPERTY(bool cartLocked READ cartLocked NOTIFY cartChanged)
    // The cart's sale whose answer was lost: until it is settled the cart and the tenders
    // are locked and Pay can only send it again; the text says why and what was sent.
    Q_PROPERTY(bool saleInDoubt READ saleInDoubt NOTIFY cartChanged)
    Q_PROPERTY(QString doubtText READ doubtText NOTIFY cartChanged)
    // The cart's lines belong to a new sale (sent from the sale form) whose answer was
    // lost: the cart is locked, and Retry now sends that sale again as it went.
    Q_PROPERTY(bool formSaleInDoubt READ formSaleInDoubt NOTIFY cartChanged)
    Q_PROPERTY(bool wholesale READ wholesale NOTIFY cartChanged)
    Q_PROPERTY(int heldCount READ heldCount NOTIFY heldChanged)
    // The held carts' store could not be read at its last reading.
    Q_PROPERTY(bool heldStoreFailed READ heldStoreFailed NOTIFY heldChanged)
public:
    explicit FastBillingController(QObject* parent = nullptr);

    CounterProductGrid* grid() { return &m_grid; }
    bool loading() const { return m_loading; }
    QString loadError() const { return m_error; }
    bool productsReady() const { return !m_loading && m_error.isEmpty() && m_live; }
    QString searchText() const { return m_search; }
    void setSearchText(const QString& text);
    QVariantList lines() const;
    QVariantList promotions() const;
    QVariant customer() const;
    bool cartLocked() const;
    bool saleInDoubt() const;
    bool formSaleInDoubt() const;
    QString doubtText() const;
    bool wholesale() const;
    int heldCount() const { return m_heldCount; }

    // Enter in the search box. True when one product was added (the box then empties).
    Q_INVOKABLE bool submitSearch();
    Q_INVOKABLE void retryProducts();
    // A code read by the scanner page.
    Q_INVOKABLE void scanned(const QString& code);
    Q_INVOKABLE void addProduct(qint64 localId);
    Q_INVOKABLE void increase(qint64 productId);
    Q_INVOKABLE void decrease(qint64 productId);
    Q_INVOKABLE void removeLine(qint64 productId);
    // Why the line editor's texts are refused (a quantity above 0, a price of 0 or more,
    // Bengali or Latin digits), or empty.
    Q_INVOKABLE QString lineError(const QString& quantityText, const QString& priceText) const;
    // The line editor's OK: false (and the reason) when a field is refused.
    Q_INVOKABLE bool saveLine(qint64 productId, const QString& quantityText, const QString& priceText);
    Q_INVOKABLE QString lineTotalText(const QString& quantityText, const QString& priceText) const;
    // The editor's line total as OK will leave the line: a price left as the editor
    // opened it takes the price the new quantity has (a slab entered or left).
    Q_INVOKABLE QString lineTotalFor(qint64 productId, const QString& quantityText, const QString& priceText) const;
    // The editor's start texts: quantity without decimals when whole, else two; the
    // price with two.
    Q_INVOKABLE QString quantityEditText(double quantity) const;
    Q_INVOKABLE QString priceEditText(double price) const;
    Q_INVOKABLE void chooseCustomer(const QVariant& party);
    Q_INVOKABLE void clearCustomer();
    Q_INVOKABLE void clearAll();

    // Hold, recall and clear of a cart whose sale is in doubt (the screen asks first)
    // park it with its sale: the request stays to be settled from the recalled cart.
    Q_INVOKABLE void hold();
    // The held sales read afresh, per cart: key, title, subtitle. Empty (and a message)
    // when the store cannot be read.
    Q_INVOKABLE QVariantList heldSales();
    // What must be asked before that held sale comes back, or empty when nothing: the
    // lines whose product is no longer on sale here (they cannot come back), and that
    // the basket in hand would be replaced. The held sale stays until `recall` runs.
    Q_INVOKABLE QString recallQuestion(const QString& key);
    // Brings the held sale back (the screen asked first) and says which of its lines
    // could not come back; refused, the held sale kept, while the products are not read.
    Q_INVOKABLE void recall(const QString& key);
    // Refused (with a reason) for a parked cart whose sale is in doubt.
    Q_INVOKABLE void deleteHeld(const QString& key);

    // Pay with the payment dialog's result; `saleCompleted` follows a recorded sale.
    Q_INVOKABLE void pay(const QVariantList& legs, bool keepExcessAsAdvance);
    // Sends the sale in doubt (the counter's, else the sale form's) again, as it was sent.
    Q_INVOKABLE void retryNow();
    // The sale-complete dialog closed: the checkout is over.
    Q_INVOKABLE void saleDialogClosed();
    // The one-page summary of a finished sale through the print dialog.
    Q_INVOKABLE void printReceipt(const QVariantMap& sale);

    // The sale as the dialogs show it, from what the server stored: invoiceNumber,
    // total, tendered, change (what was tendered beyond the total and the advance),
    // advance, loyalty (numbers) and their texts.
    static QVariantMap saleMap(const FastBillingResult& r);
    // What the receipt preview shows beside the stored figures: the shop, the time of
    // the sale, the lines sold (name, qtyText, priceText, totalText) and their VAT
    // ("shop", "at", "dateText", "lines", "vat", "vatText", "discount", "discountText").
    static void addSold(QVariantMap& sale, const CartState& sold, const QString& shop, const QDateTime& at);
    // The printed summary's rows: label and amount as the thermal receipt writes it
    // (`receiptAmount`: the company's money decimals, grouped, no sign), in the page's
    // language and digits; a split tender ("payments": method, amount) row by row.
    static QList<QPair<QString, QString>> receiptRows(const QVariantMap& sale);
    static void paintReceipt(QPainter& painter, const QRectF& page, const QVariantMap& sale);

    // Tests: the checkout's task, to wait on.
    QCoro::Task<> payNow(CounterTender tender);
    QCoro::Task<> printReceiptNow(QVariantMap sale);
    bool heldStoreFailed() const { return m_heldFailed; }

signals:
    void productsStateChanged();
    void searchTextChanged();
    void cartChanged();
    void heldChanged();
    void saleCompleted(const QVariantMap& sale);
    // Enter found nothing: the page shows it for one second.
    void nothingFound(const QString& text);

private:
    void productsDelivered();
    void cartMoved();
    void refreshHeldCount();
    // The held sale of that key as stored now (none, said, when the store cannot be read).
    std::optional<HeldCart> heldCart(const QString& key);
    // The names of its lines whose product is not on sale here now.
    QStringList linesLeftBehind(const HeldCart& held) const;
    // A walk-in sale, or the customers are read: its customer can be found (or is gone).
    bool customerReadyFor(const HeldCart& held) const;
    const Customer* contactById(qint64 localId) const;
    bool refuseWhileLocked();
    // Whether the editor's price differs from the one it opened the product's line with.
    bool priceTyped(qint64 productId, double price) const;
    // Parks the cart (with its sale in doubt, if any) among the held carts; false when
    // the store refused it.
    bool park();
    QCoro::Task<> retryFormSale();

    LiveQuery<std::vector<CounterProduct>>* m_live = nullptr;
    bool m_loading = true;
    QString m_error;
    CounterProductGrid m_grid;
    LiveContacts* m_contacts = nullptr;
    QPointer<AppSettingsStream> m_settings;
    QString m_search;
    int m_heldCount = 0;
    bool m_heldFailed = false;
};

} // namespace brovan
