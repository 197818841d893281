#pragma once

#include "core/database/generated/documents.g.h"
#include "core/domain/line_cart.h"
#include "features/sales/data/local_document_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

// Sales orders written on this device: the header, its lines and the "SalesOrder"
// CREATE in one transaction.
class SalesOrderRepository : public LocalDocumentRepository<SalesOrderRepository, SalesOrder, SalesOrderItem> {
public:
    using LocalDocumentRepository::LocalDocumentRepository;
    static const LocalDocumentKind<SalesOrder, SalesOrderItem> kind;
};

// Turns the sales-order cart into the rows to write; the amounts are the cart's, as given.
class SalesOrderService {
public:
    explicit SalesOrderService(SalesOrderRepository repository) : m_repository(repository) { }

    // Gives the new order's local id.
    QCoro::Task<qint64> createOrder(std::optional<qint64> customerId, QDateTime orderDate,
        std::optional<QDateTime> deliveryDate, std::vector<CartLine> items, double discount, double grandTotal,
        double subTotal, double tax) const;
    static SalesOrdersCompanion header(const QString& number, std::optional<qint64> customerId, const QDateTime& orderDate,
        const std::optional<QDateTime>& deliveryDate, double discount, double grandTotal, double subTotal, double tax);
    static std::vector<SalesOrderItemsCompanion> lines(const std::vector<CartLine>& items);

private:
    SalesOrderRepository m_repository;
};

} // namespace brovan
