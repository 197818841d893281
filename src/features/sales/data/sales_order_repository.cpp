/*
 * Turns the values of a sales order cart into a header row and line rows and hands both to the
 * repository, which writes them together. The service calculates no amounts.
 */
#include "features/sales/data/sales_order_repository.h"

#include "core/utils/doc_number.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Tells the shared document code which keys and members a sales order uses. The designated
// initialisers must stay in the order the struct declares them.
const LocalDocumentKind<SalesOrder, SalesOrderItem> SalesOrderRepository::kind{.entityType = u"SalesOrder"_s,
    .dateKey = u"orderDate"_s, .secondDateKey = u"deliveryDate"_s, .party = &SalesOrder::customerId,
    .secondDate = &SalesOrder::deliveryDate, .parent = &SalesOrderItemsCompanion::salesOrderId};

SalesOrdersCompanion SalesOrderService::header(const QString& number, std::optional<qint64> customerId,
    const QDateTime& orderDate, const std::optional<QDateTime>& deliveryDate, double discount, double grandTotal,
    double subTotal, double tax)
{
    // documentFigures takes the amounts in another order than this method does. All are doubles,
    // so a swapped pair would still compile.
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
    // The document number is drawn on each call, so calling twice writes two orders.
    return m_repository.createWithItems(
        header(DocNumber::next(u"SO"_s), customerId, orderDate, deliveryDate, discount, grandTotal, subTotal, tax),
        lines(items));
}

} // namespace brovan
