/*
 * Keeps one shared cache of sales orders and one of delivery notes, each filled by a coroutine
 * that asks the online repository and wraps the typed list in a QVariant. Callers watch a list
 * under the current database scope's digest, unwrap it with ordersOf or notesOf, and invalidate it
 * by key.
 */
#include "features/sales/providers/sales_order_providers.h"

#include "core/database/db_scope.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

RemoteValueCache& salesOrdersCache()
{
    // The loader ignores the key it is given; the key only keeps the entries of different scopes
    // apart.
    static RemoteValueCache cache(RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QList<SalesOrderModel> list = co_await SalesOrderOnlineRepository::instance().fetchOrders();
        co_return QVariant::fromValue(list);
    });
    return cache;
}

RemoteValueCache& deliveryNotesCache()
{
    static RemoteValueCache cache(RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QList<DeliveryNoteModel> list = co_await SalesOrderOnlineRepository::instance().fetchDeliveries();
        co_return QVariant::fromValue(list);
    });
    return cache;
}

} // namespace

namespace SalesOrderProviders {

SalesOrderOnlineRepository& salesOrderOnlineRepositoryProvider()
{
    return SalesOrderOnlineRepository::instance();
}

SalesReturnRepository& salesReturnRepositoryProvider()
{
    return SalesReturnRepository::instance();
}

QString salesOrdersKey()
{
    return currentDbScope().digest();
}

RemoteValue* salesOrdersOnlineProvider(QObject* watcher)
{
    return salesOrdersCache().watch(salesOrdersKey(), watcher);
}

void invalidateSalesOrdersOnline(const QString& key)
{
    salesOrdersCache().invalidate(key);
}

RemoteValue* deliveryNotesOnlineProvider(QObject* watcher)
{
    // The same digest serves both lists without a clash, because each has its own cache.
    return deliveryNotesCache().watch(salesOrdersKey(), watcher);
}

void invalidateDeliveryNotesOnline(const QString& key)
{
    deliveryNotesCache().invalidate(key);
}

QList<SalesOrderModel> ordersOf(const RemoteValue* v)
{
    // Null or still without a value gives an empty list, so a caller must ask the RemoteValue
    // itself to tell loading from no orders.
    return v && v->hasValue() ? v->value().value<QList<SalesOrderModel>>() : QList<SalesOrderModel>{};
}

QList<DeliveryNoteModel> notesOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<DeliveryNoteModel>>() : QList<DeliveryNoteModel>{};
}

} // namespace SalesOrderProviders

} // namespace brovan
