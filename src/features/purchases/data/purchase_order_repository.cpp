/*
 * Keeps purchase orders in the local database and queues their changes for the server.
 * PurchaseOrderService builds the header and line rows and passes them to createWithItems,
 * inherited from the shared document repository, which is set up for orders through the kind
 * constant. Deleting is written out here, because the payload must be built while the rows still
 * exist.
 */
#include "features/purchases/data/purchase_order_repository.h"

#include "core/database/app_database.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/doc_number.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Maps the shared document code onto purchase orders: payload key names, and pointers to the
// members that hold supplier, second date and the line's link to its order. removeOrder queues its
// delete under the same entityType.
const LocalDocumentKind<PurchaseOrder, PurchaseOrderItem> PurchaseOrderRepository::kind{.entityType = u"PurchaseOrder"_s,
    .dateKey = u"orderDate"_s, .secondDateKey = u"expectedDeliveryDate"_s, .party = &PurchaseOrder::supplierId,
    .secondDate = &PurchaseOrder::expectedDate, .parent = &PurchaseOrderItemsCompanion::purchaseOrderId};

int PurchaseOrderRepository::removeOrder(DbConnection& c, qint64 orderId)
{
    return c.transaction([&](DbConnection& tx) {
        const auto order = tx.selectOneOrNull(PurchaseOrdersTable(), u"WHERE id = ?"_s, {orderId});
        if (!order)
            return 0;
        // The lines are read for the payload alone, and must be read before the deletes below.
        const auto lines = tx.select(PurchaseOrderItemsTable(), u"WHERE purchase_order_id = ? ORDER BY id"_s, {orderId});
        // Built before the rows go: it names the server id when the order has one. An
        // order that never left has its CREATE withdrawn instead of a DELETE queued.
        SyncHelpers::enqueueDelete(tx, kind.entityType, orderId, payload(tx, *order, lines));
        // Lines go before their order, so no line ever points to an order that is gone.
        tx.execute(u"DELETE FROM purchase_order_items WHERE purchase_order_id = ?"_s, {orderId});
        // Counts order rows only: an order with five lines gives 1.
        return tx.execute(u"DELETE FROM purchase_orders WHERE id = ?"_s, {orderId});
    });
}

QCoro::Task<int> PurchaseOrderRepository::deleteOrder(qint64 orderId) const
{
    return m_db->transaction([orderId](DbConnection& c) { return removeOrder(c, orderId); });
}

QCoro::Task<std::vector<PurchaseOrderItem>> PurchaseOrderRepository::getItems(qint64 orderId) const
{
    return m_db->select(PurchaseOrderItemsTable(), u"WHERE purchase_order_id = ? ORDER BY id"_s, {orderId});
}

LiveQuery<std::vector<PurchaseOrder>>* PurchaseOrderRepository::watchPurchaseOrders(QObject* parent) const
{
    return m_db->watch(PurchaseOrdersTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
}

// Stores the amounts as given; nothing is recomputed or compared with the lines.
PurchaseOrdersCompanion PurchaseOrderService::header(const QString& orderNo, const QDateTime& orderDate,
    const std::optional<QDateTime>& expectedDate, std::optional<qint64> supplierId, double subTotal, double discount,
    double tax, double grandTotal)
{
    auto rest = documentFigures<PurchaseOrdersCompanion>(orderDate, subTotal, discount, tax, grandTotal);
    rest.supplierId = supplierId;
    rest.expectedDate = expectedDate;
    return PurchaseOrdersCompanion::insert(orderNo, rest);
}

std::vector<PurchaseOrderItemsCompanion> PurchaseOrderService::lines(const std::vector<PoCartItem>& items)
{
    // The member pointer tells the shared row builder which text of the cart item to use for the
    // line.
    return newLineRows<PurchaseOrderItemsCompanion>(items, &PoCartItem::productName);
}

QCoro::Task<qint64> PurchaseOrderService::createOrder(QDateTime orderDate, std::optional<QDateTime> expectedDate,
    std::vector<PoCartItem> items, std::optional<qint64> supplierId, double subTotal, double discount, double tax,
    double grandTotal) const
{
    // Items and amounts arrive separately and are not checked against each other, so the caller
    // must pass figures worked out from these same items.
    return m_repository.createWithItems(
        header(DocNumber::next(u"PO"_s), orderDate, expectedDate, supplierId, subTotal, discount, tax, grandTotal),
        lines(items));
}

} // namespace brovan
