#pragma once

#include "core/ui/remote_value.h"
#include "features/purchases/data/purchase_return_repository.h"

#include <QList>
#include <QMetaType>

namespace brovan {

// The purchase returns as the screens reach them: one repository over the shared API
// client, and the server's list of past returns, fetched when first watched and dropped
// with its last watcher, so every opening of the list fetches it anew. Keyed by the
// database scope, so another company's returns never show.
namespace PurchaseReturnProviders {

PurchaseReturnRepository& purchaseReturnRepositoryProvider();

// Value: QList<PurchaseReturnRow>, in the server's order.
RemoteValue* purchaseReturnsProvider(QObject* watcher);
void invalidatePurchaseReturns();
QList<PurchaseReturnRow> returnsOf(const RemoteValue* v);

} // namespace PurchaseReturnProviders

} // namespace brovan

Q_DECLARE_METATYPE(QList<brovan::PurchaseReturnRow>)
