#pragma once

#include "core/ui/line_row_controller.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/purchases/data/purchase_online_repository.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/domain/new_sale_rules.h"
#include "features/sales/providers/sale_pickers.h"
#include "features/sales/providers/trade_form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

class LiveContacts;
class PurchaseCartNotifier;

// The new-purchase form over the process-wide purchase cart: the form's own values
// (date, discount text and kind, paid, method, notes), the figures worked out from them
// and the cart (due, payable, balance, payment status), the rows, the product search
// and the supplier picker, the supplier's last costs and the save.
//
// Server figures live with the form and go with it: the supplier's summary is fetched
// when the form opens, on a change of supplier and when a balance moved (a save); the
// last costs are tagged with the supplier they were asked for, so an answer for the
// previous supplier is dropped, and ids once asked (answered or failed) are not asked
// again until the supplier changes. The save carries the cart's client request id and
// its success clears the cart even when the form has closed meanwhile.
class NewPurchaseController : public TradeFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(brovan::CustomerPickerModel* supplierMatches READ supplierMatches CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    // the supplier
    Q_PROPERTY(bool hasSupplier READ hasSupplier NOTIFY figuresChanged)
    Q_PROPERTY(QString supplierName READ supplierName NOTIFY figuresChanged)
    Q_PROPERTY(QString supplierSubtitle READ supplierSubtitle NOTIFY figuresChanged)
    Q_PROPERTY(double supplierBalance READ supplierBalance NOTIFY figuresChanged)
    Q_PROPERTY(QString supplierBalanceText READ supplierBalanceText NOTIFY figuresChanged)
    // the form's values
    // The day as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime purchaseDate READ purchaseDateValue WRITE setPurchaseDateValue NOTIFY formChanged)
    Q_PROPERTY(QString purchaseDateText READ purchaseDateText NOTIFY formChanged)
    Q_PROPERTY(QString paidText READ paidText WRITE setPaidText NOTIFY formChanged)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods CONSTANT)
    // figures
    Q_PROPERTY(int lineCount READ lineCount NOTIFY figuresChanged)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY figuresChanged)
    Q_PROPERTY(double discount READ discount NOTIFY figuresChanged)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY figuresChanged)
    Q_PROPERTY(double due READ due NOTIFY figuresChanged)
    Q_PROPERTY(bool showDueBox READ showDueBox NOTIFY figuresChanged)
    Q_PROPERTY(double payable READ payable NOTIFY figuresChanged)
    Q_PROPERTY(double paid READ paid NOTIFY figuresChanged)
    // Why the paid amount cannot be taken (no number, or below 0); empty when it can.
    Q_PROPERTY(QString paidError READ paidError NOTIFY figuresChanged)
    Q_PROPERTY(double balance READ balance NOTIFY figuresChanged)
    // "outstanding", "paid" or "advance"; none while there is nothing to pay (an empty form at 0)
    Q_PROPERTY(QString paymentStatus READ paymentStatus NOTIFY figuresChanged)
    // true: "auto.bill_only" and "auto.full"; false: "auto.full_amount" alone
    Q_PROPERTY(bool offerBillOnly READ offerBillOnly NOTIFY figuresChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY figuresChanged)
    // A save of the purchase cart runs (from this form or one closed since): the form
    // takes no input and says so until its answer is in.
    Q_PROPERTY(bool cartSaving READ cartSaving NOTIFY figuresChanged)
    // A purchase whose answer was lost: the text says why the lines are locked and what
    // was sent; `retryNow` sends it again.
    Q_PROPERTY(bool purchaseInDoubt READ purchaseInDoubt NOTIFY figuresChanged)
    Q_PROPERTY(QString doubtText READ doubtText NOTIFY figuresChanged)
    // Read by the rows' last-cost links so they are drawn again when the hints change.
    Q_PROPERTY(int lastCostRevision READ lastCostRevision NOTIFY lastCostsChanged)
public:
    explicit NewPurchaseController(QObject* parent = nullptr);
    ~NewPurchaseController() override;

    CustomerPickerModel* supplierMatches() const { return m_supplierMatches; }
    bool saving() const { return m_saving; }

    bool hasSupplier() const;
    QString supplierName() const;
    QString supplierSubtitle() const;
    double supplierBalance() const;
    QString supplierBalanceText() const;

    QDate purchaseDate() const { return m_date; }
    void setPurchaseDate(const QDate& d);
    QDateTime purchaseDateValue() const;
    void setPurchaseDateValue(const QDateTime& d);
    QString purchaseDateText() const { return NewSaleRules::shownDate(m_date); }
    QString paidText() const { return m_paidText; }
    void setPaidText(const QString& text);
    QVariantList paymentMethods() const { return NewSaleRules::formPaymentMethods(); }

    int lineCount() const;
    double subTotal() const;
    double discount() const;
    double grandTotal() const;
    double due() const;
    bool showDueBox() const { return figures().showPreviousDue; }
    double payable() const { return figures().totalReceivable; }
    double paid() const;
    QString paidError() const;
    double balance() const { return figures().outstanding; }
    QString paymentStatus() const;
    bool offerBillOnly() const { return figures().showBillOnly; }
    bool canSave() const { return lineCount() > 0 && !m_saving && !cartSaving() && paidError().isEmpty()
                                  && discountError().isEmpty(); }
    bool cartSaving() const;
    bool purchaseInDoubt() const;
    QString doubtText() const;
    int lastCostRevision() const { return m_lastCostRevision; }

    // Actions of the view.
    void pickProduct(int row) override;
    Q_INVOKABLE void chooseSupplier(int row);
    Q_INVOKABLE void billOnly();
    Q_INVOKABLE void full(); // "auto.full" and "auto.full_amount" alike
    // The hint under a line's cost: {unitCost, text} or an empty map when none is offered.
    Q_INVOKABLE QVariantMap lastCostFor(qint64 productId) const;
    // The user took the hint: the cost is the line's, set by hand.
    Q_INVOKABLE void useLastCost(qint64 productId);
    Q_INVOKABLE void save();
    // Sends the purchase in doubt again as it went, also when its cart went with a restart.
    Q_INVOKABLE void retryNow();

    // What Save would send now, changing nothing: the request kept with the cart when
    // it still applies (its id with it), else a new one without id yet.
    PurchaseRequest buildRequest() const;
    QCoro::Task<void> submit();
    bool handSet(qint64 productId) const { return m_handSet.contains(productId); }
    // Ids of the last costs asked for the current supplier (answered or not).
    const QSet<QString>& requestedIds() const { return m_requested; }

signals:
    void stateChanged();
    void lastCostsChanged();

private:
    NewSaleRules::Balance figures() const;
    void onCartChanged();
    void onContacts(const std::vector<Customer>& rows);
    // The chosen supplier as the live contacts have it now.
    void refreshCartSupplier();
    // A change the cart refused (a save runs) is told.
    void tellIfRefused(bool accepted);
    void refreshProducts() override;
    void refreshSummary();
    void applyDiscount() override;
    void markHandSet(qint64 productId);
    std::optional<QString> productRemoteId(qint64 id) const;
    void fetchLastCosts(QString supplierKey, QStringList productIds);
    static QCoro::Task<void> lastCostRound(QPointer<NewPurchaseController> guard, QString supplierKey, QStringList ids);
    QCoro::Task<void> fetchSummary(quint64 round, QString contactId);
    QCoro::Task<void> fetchSettings();
    static QCoro::Task<void> send(QPointer<NewPurchaseController> guard, PurchaseRequest request);

    PurchaseCartNotifier& cart() const;
    CustomerPickerModel* m_supplierMatches;
    LiveContacts* m_contacts = nullptr;
    QList<Conversion> m_conversions; // the server's, while known

    bool m_saving = false;
    QDate m_date;
    QString m_paidText = QStringLiteral("0");

    // Last costs of the current supplier (by product server id).
    std::optional<QString> m_supplierKey;
    QHash<QString, LastCost> m_lastCosts;
    QSet<QString> m_requested;
    QSet<qint64> m_handSet; // kept across supplier changes, not into another file
    int m_lastCostRevision = 0;

    // The chosen supplier's summary, for this form only.
    std::unique_ptr<PartyDuesProvider> m_dues;
    std::optional<CustomerSummary> m_summary;
    QString m_summaryFor;
    quint64 m_summaryRound = 0;
    // The supplier (local id, server id) the summary was last asked for.
    std::optional<std::pair<qint64, QString>> m_lastSupplier;
};

} // namespace brovan
