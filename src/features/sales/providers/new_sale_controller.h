#pragma once

#include "core/utils/business_day.h"
#include "core/ui/line_row_controller.h"
#include "core/ui/load_slot.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/domain/new_sale_rules.h"
#include "features/sales/providers/sale_events.h"
#include "features/sales/providers/sale_pickers.h"
#include "features/sales/providers/trade_form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace brovan {

class LiveContacts;
class PartyDuesProvider;
class CartNotifier;

// The new-sale and invoice-editing form over the process-wide sales cart: the form's
// own values (dates, discount, payment, received, notes, the excess choice), the
// figures derived from them and the cart, the customer's server summary, the same-day
// invoices and the transaction settings (fetched when the form opens and after a sale;
// nothing is cached beyond the form), the rows, the two pickers, loading an invoice
// for editing and sending the sale. A quick sale carries the cart's client request id;
// its success clears the cart even when the form has closed meanwhile.
class NewSaleController : public TradeFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY invoiceIdChanged)
    Q_PROPERTY(bool isEdit READ isEdit NOTIFY invoiceIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY stateChanged)
    // A new sale whose answer was lost: the text says why its lines are locked and what
    // waits; `retryNow` sends it again.
    Q_PROPERTY(bool saleInDoubt READ saleInDoubt NOTIFY stateChanged)
    Q_PROPERTY(QString doubtText READ doubtText NOTIFY stateChanged)
    Q_PROPERTY(brovan::CustomerPickerModel* customerMatches READ customerMatches CONSTANT)
    // the customer
    Q_PROPERTY(bool hasCustomer READ hasCustomer NOTIFY figuresChanged)
    Q_PROPERTY(qint64 customerLocalId READ customerLocalId NOTIFY figuresChanged)
    Q_PROPERTY(QString customerName READ customerName NOTIFY figuresChanged)
    Q_PROPERTY(QString customerSubtitle READ customerSubtitle NOTIFY figuresChanged)
    Q_PROPERTY(double customerDue READ customerDue NOTIFY figuresChanged)
    Q_PROPERTY(QString customerDueText READ customerDueText NOTIFY figuresChanged)
    Q_PROPERTY(bool wholesaleCustomer READ wholesaleCustomer NOTIFY figuresChanged)
    // the form's values
    // The days as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime invoiceDate READ invoiceDateValue WRITE setInvoiceDateValue NOTIFY formChanged)
    Q_PROPERTY(QDateTime dueDate READ dueDateValue WRITE setDueDateValue NOTIFY formChanged)
    Q_PROPERTY(QString invoiceDateText READ invoiceDateText NOTIFY formChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY formChanged)
    Q_PROPERTY(QString receivedText READ receivedText WRITE setReceivedText NOTIFY formChanged)
    Q_PROPERTY(QVariantList paymentMethods READ paymentMethods NOTIFY formChanged)
    // figures
    Q_PROPERTY(int lineCount READ lineCount NOTIFY figuresChanged)
    Q_PROPERTY(double subTotal READ subTotal NOTIFY figuresChanged)
    Q_PROPERTY(double vatAmount READ vatAmount NOTIFY figuresChanged)
    Q_PROPERTY(double discount READ discount NOTIFY figuresChanged)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY figuresChanged)
    // The promotions in force, each {name, amount}, so the totals block adds up.
    Q_PROPERTY(QVariantList promotions READ promotions NOTIFY figuresChanged)
    // Why the received amount cannot be taken (no number, or below 0); empty when it can.
    Q_PROPERTY(QString receivedError READ receivedError NOTIFY figuresChanged)
    // What the sale adds to the customer's due for the credit-limit banner: the total,
    // less (while editing) what the stored invoice already adds to it.
    Q_PROPERTY(double creditAmount READ creditAmount NOTIFY figuresChanged)
    Q_PROPERTY(double previousDue READ previousDue NOTIFY figuresChanged)
    Q_PROPERTY(bool summaryReady READ summaryReady NOTIFY figuresChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY figuresChanged)
    Q_PROPERTY(double received READ received NOTIFY figuresChanged)
    Q_PROPERTY(double totalReceivable READ totalReceivable NOTIFY figuresChanged)
    Q_PROPERTY(double outstanding READ outstanding NOTIFY figuresChanged)
    Q_PROPERTY(double excess READ excess NOTIFY figuresChanged)
    Q_PROPERTY(QString effectiveExcess READ effectiveExcess NOTIFY figuresChanged)
    Q_PROPERTY(double leftOnAccount READ leftOnAccount NOTIFY figuresChanged)
    Q_PROPERTY(bool confirmBeforeCompleting READ confirmBeforeCompleting NOTIFY figuresChanged)
    Q_PROPERTY(bool showPreviousDue READ showPreviousDue NOTIFY figuresChanged)
    Q_PROPERTY(bool showBillOnly READ showBillOnly NOTIFY figuresChanged)
    Q_PROPERTY(bool showExcessNotice READ showExcessNotice NOTIFY figuresChanged)
    Q_PROPERTY(bool allDuesCleared READ allDuesCleared NOTIFY figuresChanged)
    Q_PROPERTY(bool owing READ owing NOTIFY figuresChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY figuresChanged)
    // banners
    Q_PROPERTY(bool showCreditLimitBanner READ showCreditLimitBanner NOTIFY figuresChanged)
    // The chosen customer as the credit-limit banner reads it (id, limit, opening balance).
    Q_PROPERTY(QVariantMap creditCustomer READ creditCustomer NOTIFY figuresChanged)
    Q_PROPERTY(QString sameDayText READ sameDayText NOTIFY figuresChanged)
    Q_PROPERTY(QString belowCostText READ belowCostText NOTIFY figuresChanged)
public:
    explicit NewSaleController(QObject* parent = nullptr);
    ~NewSaleController() override;

    QString invoiceId() const { return m_invoiceId; }
    void setInvoiceId(const QString& id);
    bool isEdit() const { return !m_invoiceId.isEmpty(); }
    // The key a new sale is held under while its answer is in doubt (its cart locked).
    static QString saleKey();
    bool saleInDoubt() const;
    QString doubtText() const;
    // Why a new sale in doubt locks its lines, with what was sent (empty when none is).
    static QString heldSaleText();
    // Sends the new sale in doubt again exactly as it went (from a screen that has no
    // form of it, the counter): on success its cart empties; on failure it stays held.
    static QCoro::Task<bool> retryHeldSale();
    bool loading() const { return m_loading; }
    bool submitting() const { return m_submitting; }
    CustomerPickerModel* customerMatches() const { return m_customerMatches; }

    bool hasCustomer() const;
    qint64 customerLocalId() const;
    QString customerName() const;
    QString customerSubtitle() const;
    double customerDue() const;
    QString customerDueText() const;
    bool wholesaleCustomer() const;

    QDate invoiceDate() const { return BusinessDay::dayOf(m_invoiceDate); }
    void setInvoiceDate(const QDate& d);
    QDate dueDate() const { return m_dueDate; }
    void setDueDate(const QDate& d);
    QDateTime invoiceDateValue() const { return BusinessDay::pickerValue(invoiceDate()); }
    void setInvoiceDateValue(const QDateTime& d);
    QDateTime dueDateValue() const { return BusinessDay::pickerValue(m_dueDate); }
    void setDueDateValue(const QDateTime& d);
    QString invoiceDateText() const;
    QString dueDateText() const;
    QString receivedText() const { return m_receivedText; }
    void setReceivedText(const QString& text);
    QVariantList paymentMethods() const;

    int lineCount() const;
    double subTotal() const;
    double vatAmount() const;
    double discount() const;
    double grandTotal() const;
    double previousDue() const;
    bool summaryReady() const;
    QString summaryError() const { return m_summaryError.text(); }
    double received() const;
    QString receivedError() const;
    QVariantList promotions() const;
    double creditAmount() const;
    double totalReceivable() const { return figures().totalReceivable; }
    double outstanding() const { return figures().outstanding; }
    double excess() const { return figures().excess; }
    QString effectiveExcess() const { return NewSaleRules::excessModeName(effectiveExcessMode()); }
    double leftOnAccount() const { return figures().leftOnAccount; }
    bool confirmBeforeCompleting() const { return figures().confirmBeforeCompleting; }
    bool showPreviousDue() const { return figures().showPreviousDue; }
    bool showBillOnly() const { return figures().showBillOnly; }
    bool showExcessNotice() const { return figures().showExcessNotice; }
    bool allDuesCleared() const { return figures().cleared && figures().somethingToPay; }
    bool owing() const { return !figures().cleared; }
    bool canComplete() const { return lineCount() > 0 && !m_submitting && !m_loading && receivedError().isEmpty()
                                     && discountError().isEmpty(); }
    bool showCreditLimitBanner() const { return m_settings.warnCreditLimit && hasCustomer(); }
    QVariantMap creditCustomer() const;
    QString sameDayText() const;
    QString belowCostText() const;

    // Actions of the view.
    void pickProduct(int row) override;
    Q_INVOKABLE void chooseCustomer(int row);
    Q_INVOKABLE void clearCustomer();
    Q_INVOKABLE void billOnly();
    Q_INVOKABLE void full();
    Q_INVOKABLE void chooseExcess(const QString& mode);
    // Asks for confirmation first when money would be left on the customer's account.
    Q_INVOKABLE void complete();
    Q_INVOKABLE void confirmComplete();
    // Sends the sale in doubt again, also when its cart went with a restart.
    Q_INVOKABLE void retryNow();
    Q_INVOKABLE void retrySummary();
    // The page is leaving: an edit's lines leave the shared cart.
    Q_INVOKABLE void close();

    // For tests and the submission: what the form would send now.
    QuickSaleRequest buildRequest();
    QCoro::Task<void> loadForEdit();
    QCoro::Task<void> submit();
    // The settings and the customer's summary, fetched afresh.
    QCoro::Task<void> refreshServerValues();

signals:
    void invoiceIdChanged();
    void stateChanged();
    void focusSearchRequested();
    void confirmationRequested(const QString& name, double amount);

private:
    NewSaleRules::Balance figures() const;
    NewSaleRules::ExcessMode effectiveExcessMode() const;
    QString customerKey() const;
    void onCartChanged();
    void applyDiscount() override;
    void refreshProducts() override;
    void refreshSummary();
    void refreshSameDay();
    QCoro::Task<void> fetchSummary(quint64 round, QString contactId);
    QCoro::Task<void> fetchSameDay(quint64 round, QString contactId, QString date);
    QCoro::Task<void> fetchSettings();
    // waitingCustomer: the local id of a customer made here whose CREATE has not brought
    // its server id yet; the outbox is pushed first, and the sale goes only with it.
    static QCoro::Task<void> send(QPointer<NewSaleController> guard, QuickSaleRequest request, QString invoiceId,
        std::optional<qint64> waitingCustomer = std::nullopt);
    // After a held sale settled as it went: what was received since goes as a payment of
    // its party (and `request` keeps the paid amount that went).
    static QCoro::Task<void> recordLaterPayment(QString invoiceId, QJsonObject sent, QuickSaleRequest& request);

    // Both move what the view shows (the state and whether the sale can complete).
    void setLoading(bool on);
    void setSubmitting(bool on);

    CartNotifier& cart() const;
    InvoiceOnlineRepository m_repo;
    CustomerPickerModel* m_customerMatches;
    LiveContacts* m_contacts = nullptr;
    std::unique_ptr<PartyDuesProvider> m_dues;

    QString m_invoiceId;
    bool m_loading = false;
    bool m_submitting = false;
    QDateTime m_invoiceDate;
    QDate m_dueDate;
    QString m_receivedText = QStringLiteral("0");
    // The loaded invoice's customer was found here and shown: a walk-in edit then clears it.
    bool m_loadedCustomerShown = false;
    // An edit: the body of the form as it opened (the edit sends what differs from it),
    // and what the stored invoice adds to its customer's due (its total less its paid),
    // which the customer's server balance already holds.
    QJsonObject m_editBase;
    double editedDueOf(const QString& contactId) const;
    double m_editedDue = 0;
    QString m_editedContactId;
    NewSaleRules::ExcessChoice m_excess;

    TransactionSettings m_settings;
    std::optional<CustomerSummary> m_summary;
    bool m_summaryDone = true;
    LoadError m_summaryError; // worded when read
    LanguageFollow m_summaryLanguage; // figuresChanged on a switch while the error shows
    QString m_summaryFor; // the contact id the summary belongs to
    quint64 m_summaryRound = 0;
    std::vector<SameDayInvoice> m_sameDay;
    QString m_sameDayKey;
    quint64 m_sameDayRound = 0;
    std::optional<qint64> m_lastCustomer;
};

} // namespace brovan
