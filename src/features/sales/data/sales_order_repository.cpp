#include "features/sales/data/sales_order_repository.h"

#include "core/database/app_database.h"
#include "core/utils/doc_number.h"
#include "features/sales/data/local_document.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject SalesOrderRepository::payload(DbConnection& c, const SalesOrder& header, const std::vector<SalesOrderItem>& lines)
{
    return localDocumentJson(c, header, header.customerId, lines, u"orderDate"_s, u"deliveryDate"_s, header.deliveryDate);
}

qint64 SalesOrderRepository::writeOrder(
    DbConnection& c, const SalesOrdersCompanion& header, const std::vector<SalesOrderItemsCompanion>& lines)
{
    return writeLocalDocument(c, u"SalesOrder"_s, header, lines,
        [](SalesOrderItemsCompanion& line, qint64 id) { line.salesOrderId = id; }, &SalesOrderRepository::payload);
}

QCoro::Task<qint64> SalesOrderRepository::createOrderWithItems(
    SalesOrdersCompanion header, std::vector<SalesOrderItemsCompanion> lines) const
{
    return m_db->transaction([header, lines](DbConnection& c) { return writeOrder(c, header, lines); });
}

SalesOrdersCompanion SalesOrderService::header(const QString& number, std::optional<qint64> customerId,
    const QDateTime& orderDate, const std::optional<QDateTime>& deliveryDate, double discount, double grandTotal,
    double subTotal, double tax)
{
    auto rest = documentFigures<SalesOrdersCompanion>(orderDate, subTotal, discount, tax, grandTotal);
    rest.customerId = customerId;
    rest.deliveryDate = deliveryDate;
    return SalesOrdersCompanion::insert(number, rest);
}

std::vector<SalesOrderItemsCompanion> SalesOrderService::lines(const std::vector<CartLine>& items)
{
    return newLineRows<SalesOrderItemsCompanion>(items, &CartLine::name);
}

QCoro::Task<qint64> SalesOrderService::createOrder(std::optional<qint64> customerId, QDateTime orderDate,
    std::optional<QDateTime> deliveryDate, std::vector<CartLine> items, double discount, double grandTotal,
    double subTotal, double tax) const
{
    return m_repository.createOrderWithItems(
        header(DocNumber::next(u"SO"_s), customerId, orderDate, deliveryDate, discount, grandTotal, subTotal, tax),
        lines(items));
}

} // namespace brovan
