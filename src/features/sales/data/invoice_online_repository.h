#pragma once

#include "core/domain/unit_library.h"
#include "core/network/json_read.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brovan {

class ApiClient;

// One line of a quick sale as the server takes it.
struct QuickSaleItem {
    std::optional<QString> productId; // the product's server id
    QString description;
    double quantity = 0;
    double unitPrice = 0;
    double discountPct = 0;
    double vatRate = 0;
    // A stored invoice's line (an edit): it goes as the server has it, with only the
    // quantity, price or discount the user changed written over it.
    QJsonObject stored;
    // "productId" only when known, "discountPct" and "vatRate" only above 0.
    QJsonObject toJson() const;
};

// Everything a quick sale (or its edit) sends.
struct QuickSaleRequest {
    std::optional<QString> contactId;
    // An edit that made the invoice a walk-in sale: its PATCH sends "contactId": null.
    bool clearContact = false;
    std::optional<QString> dueDate; // yyyy-MM-dd
    QString invoiceDate; // yyyy-MM-dd
    std::vector<QuickSaleItem> items;
    bool keepExcessAsAdvance = false;
    QString notes;
    double paidAmount = 0;
    QString paymentMethod = QStringLiteral("cash");
    // An edit: the body of the invoice as the form opened it. Given, the edit sends only
    // the members that differ from it ("items" only when a line changed, then every line),
    // so an untouched edit changes nothing on the server.
    QJsonObject editBase;
};

struct InvoicePayment {
    QString id;
    QString paymentNumber;
    double amount = 0;
    // Kept for the invoice edit, which keeps an invoice's method when it has none of its own.
    QString paymentMethod;
};

struct SameDayInvoice {
    QString id;
    QString invoiceNumber;
    double total = 0;
};

struct CustomerSummary {
    double outstandingBalance = 0;
};

struct TransactionSettings {
    bool warnBelowCost = false;
    bool warnCreditLimit = false;
    bool warnDuplicateVoucher = false;
    // The shop sells stock past its expiry date, with a warning, instead of refusing it.
    bool allowExpiredSale = false;
    QList<Conversion> conversions;
};

// The server calls the sales-invoice screens make directly (no local rows, no outbox):
// the quick sale and its edit, one invoice, its payments, delete and void, the same
// customer's invoices of a day, a customer's balance and the transaction settings.
// Ids travel as one percent-encoded path segment; an empty id is refused before
// sending. HTTP failures reach the caller unchanged (ApiError); an answer of the
// wrong shape is a JsonFormatError.
class InvoiceOnlineRepository {
public:
    explicit InvoiceOnlineRepository(ApiClient& api) : m_api(&api) { }

    // Gives the new invoice's server id.
    QCoro::Task<QString> createQuickSale(QuickSaleRequest request) const;
    // The create with the exact body to send (its client request id in it).
    QCoro::Task<QString> sendQuickSale(QJsonObject body) const;
    QCoro::Task<void> updateQuickSale(QString invoiceId, QuickSaleRequest request) const;
    QCoro::Task<QJsonObject> fetchInvoiceDetail(QString invoiceId) const;
    QCoro::Task<std::vector<InvoicePayment>> fetchInvoicePayments(QString invoiceId) const;
    // The sum of the payments, or none on any failure.
    QCoro::Task<std::optional<double>> fetchTenderedTotal(QString invoiceId) const;
    QCoro::Task<void> deleteInvoice(QString invoiceId) const;
    QCoro::Task<void> voidPayment(QString paymentId) const;
    QCoro::Task<std::vector<SameDayInvoice>> fetchSameDayInvoices(QString contactId, QString date) const;
    QCoro::Task<CustomerSummary> fetchCustomerSummary(QString contactId) const;
    QCoro::Task<TransactionSettings> fetchTransactionSettings() const;

    // The request bodies and answer readers, for the tests as much as for the calls.
    static QJsonObject quickSaleBody(const QuickSaleRequest& request, bool create);
    static QString invoiceIdFrom(const QJsonValue& unwrapped);
    static std::vector<InvoicePayment> paymentsFrom(const QJsonValue& unwrapped);
    static double tenderedTotalFrom(const QJsonValue& unwrapped);
    static std::vector<SameDayInvoice> sameDayFrom(const QJsonValue& unwrapped);
    static CustomerSummary summaryFrom(const QJsonValue& unwrapped);
    static TransactionSettings settingsFrom(const QJsonValue& unwrapped);
    static QString segment(const QString& id);

private:
    ApiClient* m_api;
};

// The process-wide repository over the process-wide API client.
InvoiceOnlineRepository invoiceOnlineRepositoryProvider();

} // namespace brovan
