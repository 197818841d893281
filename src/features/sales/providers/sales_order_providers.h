#pragma once

#include "core/ui/remote_value.h"
#include "features/sales/data/sales_order_models.h"
#include "features/sales/data/sales_order_online_repository.h"
#include "features/sales/data/sales_return_repository.h"

#include <QList>

namespace brovan {

// The server's sales orders and delivery notes as the screens watch them: each fetched
// when first watched, dropped when its last watcher goes, fetched again on invalidation.
// Keyed by the database scope, so another company's list never shows.
namespace SalesOrderProviders {

SalesOrderOnlineRepository& salesOrderOnlineRepositoryProvider();
SalesReturnRepository& salesReturnRepositoryProvider();

// Value: QList<SalesOrderModel>, at most 200, in server order.
RemoteValue* salesOrdersOnlineProvider(QObject* watcher);
// The open file's key of the list: a write whose answer may come after a switch takes
// it as it goes, and reads its own company's list again.
QString salesOrdersKey();
void invalidateSalesOrdersOnline(const QString& key = salesOrdersKey());
// Value: QList<DeliveryNoteModel>, at most 200, in server order.
RemoteValue* deliveryNotesOnlineProvider(QObject* watcher);
void invalidateDeliveryNotesOnline(const QString& key = salesOrdersKey());

QList<SalesOrderModel> ordersOf(const RemoteValue* v);
QList<DeliveryNoteModel> notesOf(const RemoteValue* v);

} // namespace SalesOrderProviders

} // namespace brovan

Q_DECLARE_METATYPE(QList<brovan::SalesOrderModel>)
Q_DECLARE_METATYPE(QList<brovan::DeliveryNoteModel>)
