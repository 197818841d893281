#pragma once

#include "features/sales/data/sales_order_models.h"
#include "features/sales/providers/server_list_controller.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The sales orders list: the server's orders with a search and a status filter, and the
// actions that move an order along (confirm, record a delivery, invoice). One action runs
// per order at a time; several orders may be busy at once. Each finished action fetches
// exactly the server lists it changed again.
class SalesOrderListController : public ServerListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY changed)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
public:
    explicit SalesOrderListController(QObject* parent = nullptr);

    int totalCount() const override { return int(m_orders.size()); }
    QString statusFilter() const { return m_status; }
    void setStatusFilter(const QString& s);
    QVariantList statusOptions() const;
    bool canCreate() const;

    Q_INVOKABLE void reset();
    Q_INVOKABLE void retry();
    // Confirms a draft on the server, without a question.
    Q_INVOKABLE void confirmOrder(const QString& orderId) { runConfirm(orderId); }
    // Loads the full order and asks for the delivery dialog (deliveryDialogRequested).
    Q_INVOKABLE void openDelivery(const QString& orderId) { runOpenDelivery(orderId); }
    // Asks for the invoice dialog of a listed order (invoiceDialogRequested).
    Q_INVOKABLE void openInvoice(const QString& orderId);
    // What the dialogs closed with: a result means the server made the document.
    Q_INVOKABLE void deliveryDialogClosed(const QVariant& result);
    Q_INVOKABLE void invoiceDialogClosed(const QVariant& result);
    Q_INVOKABLE void newOrderClosed();

    QCoro::Task<> runConfirm(QString orderId);
    QCoro::Task<> runOpenDelivery(QString orderId);

signals:
    void deliveryDialogRequested(const QVariant& order);
    void invoiceDialogRequested(const QVariant& order);

private:
    void rebuild() override;

    QList<SalesOrderModel> m_orders;
    QString m_status = QStringLiteral("all");
};

} // namespace brovan
