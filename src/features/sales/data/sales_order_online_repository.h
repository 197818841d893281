#pragma once

#include "features/sales/data/sales_order_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brovan {

class ApiClient;

// The server's own sales orders and their delivery notes: list, read, confirm, convert
// to an invoice, record a delivery, reverse one. Online only, nothing kept. Failures of
// the client reach the caller unchanged; an answer of the wrong shape fails with
// JsonFormatError. Ids travel as one percent-encoded path segment. The writes that make
// a document (invoice, delivery, reversal) carry the caller's client request id, so a
// retry after a lost answer is recognised by the server.
class SalesOrderOnlineRepository {
public:
    static constexpr int listLimit = 200;

    explicit SalesOrderOnlineRepository(ApiClient& client) : m_client(&client) { }
    static SalesOrderOnlineRepository& instance();

    QCoro::Task<QList<SalesOrderModel>> fetchOrders();
    QCoro::Task<SalesOrderModel> fetchOrder(QString orderId);
    QCoro::Task<> confirmOrder(QString orderId);
    // The server's answer (the new invoice's "invoiceNumber" among it).
    QCoro::Task<QJsonObject> invoiceFromOrder(QString orderId, QString requestId);
    QCoro::Task<DeliveryNoteModel> createDelivery(
        QDateTime deliveryDate, QList<DeliveryRequestLine> items, QString orderId, QString requestId);
    QCoro::Task<QList<DeliveryNoteModel>> fetchDeliveries();
    // An empty reason is not sent.
    QCoro::Task<> reverseDelivery(
        QString deliveryId, std::optional<QString> reason, QDateTime reversalDate, QString requestId);
    // The three writes with the exact body to send (its client request id in it).
    QCoro::Task<QJsonObject> sendInvoiceFromOrder(QString orderId, QJsonObject body);
    QCoro::Task<DeliveryNoteModel> sendDelivery(QString orderId, QJsonObject body);
    QCoro::Task<bool> sendReversal(QString deliveryId, QJsonObject body);

    // The body of a delivery and of a reversal, as sent.
    static QJsonObject deliveryBody(const QDateTime& deliveryDate, const QList<DeliveryRequestLine>& items);
    static QJsonObject reversalBody(const std::optional<QString>& reason, const QDateTime& reversalDate);

private:
    ApiClient* m_client;
};

} // namespace brovan
