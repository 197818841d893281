#include "features/sales/providers/sales_order_providers.h"

#include "core/database/db_scope.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

RemoteValueCache& salesOrdersCache()
{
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

QString salesOrdersScopeKey()
{
    return currentDbScope().digest();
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

RemoteValue* salesOrdersOnlineProvider(QObject* watcher)
{
    return salesOrdersCache().watch(salesOrdersScopeKey(), watcher);
}

void invalidateSalesOrdersOnline()
{
    salesOrdersCache().invalidate(salesOrdersScopeKey());
}

RemoteValue* deliveryNotesOnlineProvider(QObject* watcher)
{
    return deliveryNotesCache().watch(salesOrdersScopeKey(), watcher);
}

void invalidateDeliveryNotesOnline()
{
    deliveryNotesCache().invalidate(salesOrdersScopeKey());
}

QList<SalesOrderModel> ordersOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<SalesOrderModel>>() : QList<SalesOrderModel>{};
}

QList<DeliveryNoteModel> notesOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<DeliveryNoteModel>>() : QList<DeliveryNoteModel>{};
}

} // namespace SalesOrderProviders

} // namespace brovan
