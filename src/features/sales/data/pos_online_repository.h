#pragma once

#include "core/network/api_client.h"
#include "core/utils/rounding.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// One line of a counter sale as the server takes it.
struct FastBillingItem {
    std::optional<QString> productId; // the product's server id
    QString description;
    double quantity = 0;
    double unitPrice = 0;
    double vatRate = 0; // percent
    // Taken off this line alone (its product's promotion); sent as "discount" when above 0.
    double discount = 0;
    QJsonObject toJson() const;
};

// One tender of a counter sale.
struct FastBillingPaymentLeg {
    QString method;
    double amount = 0;
    QJsonObject toJson() const;
    bool operator==(const FastBillingPaymentLeg&) const = default;
};

// One returned line; written as a sale line is.
struct PosReturnItem {
    std::optional<QString> productId;
    QString description;
    double quantity = 0;
    double unitPrice = 0;
    double vatRate = 0;
    QJsonObject toJson() const;
};

struct FastBillingResult {
    QString invoiceNumber;
    double totalAmount = 0;
    double tendered = 0;
    double change = 0;
    double advance = 0;
    qint64 loyaltyEarned = 0;
    static FastBillingResult fromJson(const QJsonObject& o);
};

struct PosReturnResult {
    double refund = 0; // what the goods came back at
    // What went back in cash and what came off the sale's due instead (when the answer
    // says; an answer without "cashRefund" gave the whole refund back).
    std::optional<double> cashRefund;
    double creditApplied = 0;
    static PosReturnResult fromJson(const QJsonObject& o);
};

struct LookedUpSaleItem {
    std::optional<QString> productId;
    QString description;
    double quantitySold = 0;
    // What earlier returns took back ("returnedQuantity"; 0 when the server gives none).
    double quantityReturned = 0;
    bool returnedGiven = false; // whether the server's sale says what was returned
    double unitPrice = 0;
    double vatRate = 0;
    // What can still be returned: sold less already returned, never below 0, and none
    // when returns in steps summed to the sale but for binary dust (0.7 + 0.2 + 0.1).
    double returnable() const
    {
        return quantitySold > quantityReturned ? Rounding::dropQuantityDust(quantitySold - quantityReturned) : 0;
    }
    static LookedUpSaleItem fromJson(const QJsonObject& o);
};

struct LookedUpSale {
    QString invoiceNumber;
    std::optional<QString> contactId;
    std::optional<QString> contactName;
    // What was paid on the sale and not yet given back, and what is still owed on it,
    // when the server says: no return gives back more money than came in.
    std::optional<double> paid;
    std::optional<double> due;
    std::vector<LookedUpSaleItem> items;
    static LookedUpSale fromJson(const QJsonObject& o);
};

struct ZReportRow {
    QString invoiceNumber;
    double totalAmount = 0;
    QString status; // "returned" for a sale whose every line came back
    QString customerName; // empty when the server names none (a walk-in sale)
    static ZReportRow fromJson(const QJsonObject& o);
};

struct ZReport {
    qint64 invoiceCount = 0;
    double totalSales = 0;
    double totalPaid = 0;
    double totalVat = 0;
    QList<QPair<QString, double>> paymentBreakdown; // in the answer's member order
    std::vector<ZReportRow> rows;
    static ZReport fromJson(const QJsonObject& o);
};

// What a counter sale sends, apart from its client request id.
struct FastBillingRequest {
    std::optional<QString> customerId;
    std::vector<FastBillingItem> items;
    std::optional<double> discount;
    bool keepExcessAsAdvance = false;
    std::vector<FastBillingPaymentLeg> payments;
};

// What a counter return sends, apart from its client request id.
struct PosReturnRequest {
    std::optional<QString> contactId;
    std::vector<PosReturnItem> items;
    std::optional<QString> note;
    QString originalInvoiceNumber;
    QString paymentMethod;
    QString refundMode;
};

// The counter's server calls: a sale in one request, a past sale by number, a return
// against it, and the day-end report. Online only: nothing is written locally or
// queued. Failures of the client reach the caller unchanged; an answer of the wrong
// shape is a JsonFormatError. Both writes carry a client request id, so a repeat of a
// request whose answer was lost is recognised by the server and never recorded twice.
class PosOnlineRepository {
public:
    explicit PosOnlineRepository(ApiClient& api) : m_api(&api) { }

    QCoro::Task<FastBillingResult> createFastBilling(QString clientRequestId, FastBillingRequest request);
    QCoro::Task<PosReturnResult> postReturn(QString clientRequestId, PosReturnRequest request);
    // The same writes with the exact body to send (its id in it): a retry of a write in
    // doubt sends what was sent the first time.
    QCoro::Task<FastBillingResult> sendFastBilling(QJsonObject body);
    QCoro::Task<PosReturnResult> sendReturn(QJsonObject body);
    QCoro::Task<LookedUpSale> lookupSale(QString invoiceNumber);
    // The day as "yyyy-MM-dd".
    QCoro::Task<ZReport> fetchZReport(QString date);

    // The bodies as sent, members in the server's order (JSON objects keep no order;
    // the tests compare members).
    static QJsonObject fastBillingBody(const QString& clientRequestId, const FastBillingRequest& request);
    static QJsonObject returnBody(const QString& clientRequestId, const PosReturnRequest& request);
    // "/pos/sale/" and the number trimmed, as one percent-encoded segment. An empty
    // number, "." or ".." is refused (std::invalid_argument): it would name no sale.
    static QString lookupPath(const QString& invoiceNumber);

private:
    ApiClient* m_api;
};

// The process-wide repository over the one API client.
PosOnlineRepository& posOnlineRepositoryProvider();

} // namespace brovan
