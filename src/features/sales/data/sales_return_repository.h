#pragma once

#include "core/network/return_exception.h"
#include "features/sales/data/sales_return_models.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

class ApiClient;

// The sales return (credit note): find a past sale by its invoice number and post a
// return against it. Online only; every failure becomes a ReturnException with a ready
// message. The invoice number travels as one percent-encoded path segment; the return
// carries the caller's client request id, so a retry after a lost answer refunds once.
class SalesReturnRepository {
public:
    explicit SalesReturnRepository(ApiClient& client) : m_client(&client) { }
    static SalesReturnRepository& instance();

    QCoro::Task<SaleLookup> lookupSale(QString invoiceNumber);
    QCoro::Task<ReturnResult> postReturn(std::optional<QString> contactId, QList<ReturnLine> items, QString note,
        QString originalInvoiceNumber, QString paymentMethod, QString refundMode, QString requestId);
    // The return with the exact body to send (its request id in it).
    QCoro::Task<ReturnResult> sendReturn(QJsonObject body);

    // The body of a return, as sent (without the request id).
    static QJsonObject returnBody(const std::optional<QString>& contactId, const QList<ReturnLine>& items,
        const QString& note, const QString& originalInvoiceNumber, const QString& paymentMethod,
        const QString& refundMode);
    static ReturnFailureTexts failureTexts();

private:
    QCoro::Task<SaleLookup> lookupUnguarded(QString invoiceNumber);
    QCoro::Task<ReturnResult> postUnguarded(QJsonObject body);

    ApiClient* m_client;
};

} // namespace brovan
