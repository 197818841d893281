#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "features/purchases/data/purchase_lines.h"
#include "features/sales/data/local_document_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

// Local purchase orders. A new order is written with its lines and its outbox row
// ("PurchaseOrder" CREATE) in one transaction on the database worker; the sync engine
// pushes it later. A delete is one transaction too: an order never disappears while its
// DELETE (or the withdrawal of its unsent CREATE) is missing, nor the other way round.
class PurchaseOrderRepository
    : public LocalDocumentRepository<PurchaseOrderRepository, PurchaseOrder, PurchaseOrderItem> {
public:
    using LocalDocumentRepository::LocalDocumentRepository;
    static const LocalDocumentKind<PurchaseOrder, PurchaseOrderItem> kind;

    // Gives the orders deleted (0 for an unknown id, which queues nothing).
    QCoro::Task<int> deleteOrder(qint64 orderId) const;
    QCoro::Task<std::vector<PurchaseOrderItem>> getItems(qint64 orderId) const;
    // All orders, newest first.
    LiveQuery<std::vector<PurchaseOrder>>* watchPurchaseOrders(QObject* parent) const;

    // On the worker, inside the caller's transaction.
    static int removeOrder(DbConnection& c, qint64 orderId);
};

// Numbers a new order on the device ("PO-…") and hands it to the repository.
class PurchaseOrderService {
public:
    explicit PurchaseOrderService(PurchaseOrderRepository repository) : m_repository(repository) { }

    // Gives the new order's local id.
    QCoro::Task<qint64> createOrder(QDateTime orderDate, std::optional<QDateTime> expectedDate, std::vector<PoCartItem> items,
        std::optional<qint64> supplierId, double subTotal, double discount, double tax, double grandTotal) const;

    static PurchaseOrdersCompanion header(const QString& orderNo, const QDateTime& orderDate,
        const std::optional<QDateTime>& expectedDate, std::optional<qint64> supplierId, double subTotal, double discount,
        double tax, double grandTotal);
    static std::vector<PurchaseOrderItemsCompanion> lines(const std::vector<PoCartItem>& items);

private:
    PurchaseOrderRepository m_repository;
};

} // namespace brovan
