/*
 * Turns what the restaurant screens ask for into insert records and repository calls, and opens
 * the live lists they read. Most service methods are not coroutines: they build their arguments at
 * once and return the repository's own task, so failures reach the caller through that task. The
 * catalogue refresh is the exception, as it waits on the network first and reports failure as
 * false. The service's only state is its repository, while the free functions at the end look up
 * the current one on each call.
 */
#include "features/restaurant/providers/restaurant_provider.h"

#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/utils/doc_number.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

RestaurantService RestaurantService::forCurrentDatabase()
{
    return RestaurantService(RestaurantRepository::forCurrentDatabase());
}

QCoro::Task<qint64> RestaurantService::createTable(QString name, qint64 capacity, std::optional<QString> section) const
{
    RestaurantTablesCompanion rest;
    rest.capacity = capacity;
    if (section)
        rest.section = std::optional<QString>(*section);
    return m_repo.createTable(RestaurantTablesCompanion::insert(name, rest));
}

QCoro::Task<qint64> RestaurantService::openOrderForTable(qint64 tableId) const
{
    // The number is drawn before the repository looks at the table, so a call that finds an order
    // already open has drawn one too.
    return m_repo.openOrderForTable(tableId, DocNumber::next(u"ORD"_s));
}

QCoro::Task<qint64> RestaurantService::createTakeawayOrder() const
{
    RestaurantOrdersCompanion rest;
    rest.orderType = u"takeaway"_s;
    return m_repo.createOrder(RestaurantOrdersCompanion::insert(DocNumber::next(u"ORD"_s), rest));
}

// Reads no database: name and prices are taken from the product as passed in, and both price
// figures and the encoded modifiers come from the same selections, so they agree.
RestaurantOrderItemsCompanion RestaurantService::itemRecord(
    qint64 orderId, const CounterProduct& product, const std::vector<ModifierSelection>& selections, double quantity)
{
    RestaurantOrderItemsCompanion rest;
    rest.productId = std::optional<qint64>(product.id);
    rest.quantity = quantity;
    rest.unitPrice = modifierUnitPrice(selections, product.salePrice);
    rest.lineTotal = modifierLineTotal(selections, product.salePrice, quantity);
    rest.modifiers = encodeModifiers(selections);
    return RestaurantOrderItemsCompanion::insert(orderId, product.name, rest);
}

QCoro::Task<qint64> RestaurantService::addItem(
    qint64 orderId, CounterProduct product, std::vector<ModifierSelection> selections, double quantity) const
{
    return m_repo.addOrderItem(itemRecord(orderId, product, selections, quantity));
}

QCoro::Task<void> RestaurantService::removeItem(qint64 itemId, qint64 orderId, QString reason) const
{
    return m_repo.removeOrderItem(itemId, orderId, reason);
}

QCoro::Task<std::vector<ModifierGroupWithOptions>> RestaurantService::modifierGroupsFor(CounterProduct product) const
{
    // Looked up by the product's remote id, where itemRecord stores the local one.
    return m_repo.modifierGroupsForProduct(product.remoteId);
}

QCoro::Task<bool> RestaurantService::refreshModifierCatalogue() const
{
    const RestaurantRepository repo = m_repo; // the service may be gone when the answer comes
    // So may the database the repository writes to, or the company it was asked for.
    const ScopeTicket session;
    try {
        std::vector<AdminModifierGroup> groups = co_await RestaurantMenuApi(ApiClient::instance()).modifiers();
        // Checked after the wait and before the write, so an answer from an ended session is
        // dropped, not stored.
        if (!session)
            co_return false;
        co_await repo.storeModifierCatalogue(std::move(groups));
    } catch (...) {
        // A failed request and a failed store both end here, and the caller cannot tell them
        // apart.
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> RestaurantService::setKotStatus(qint64 itemId, QString status) const
{
    return m_repo.setKotStatus(itemId, status);
}

LiveQuery<std::vector<RestaurantTable>>* tablesStreamProvider(QObject* parent)
{
    // The repository is a temporary that ends with this statement; the list lives on through its
    // parent.
    return RestaurantRepository::forCurrentDatabase().watchTables(parent);
}

LiveQuery<std::vector<RestaurantOrder>>* ordersStreamProvider(std::optional<QString> status, QObject* parent)
{
    return RestaurantRepository::forCurrentDatabase().watchOrders(std::move(status), parent);
}

LiveQuery<std::vector<RestaurantOrderItem>>* orderItemsStreamProvider(qint64 orderId, QObject* parent)
{
    return RestaurantRepository::forCurrentDatabase().watchOrderItems(orderId, parent);
}

LiveQuery<std::vector<RestaurantOrderItem>>* kitchenQueueProvider(QObject* parent)
{
    return RestaurantRepository::forCurrentDatabase().watchKitchenQueue(parent);
}

} // namespace brovan
