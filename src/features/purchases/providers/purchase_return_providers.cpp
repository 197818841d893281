/*
 * Keeps the server's list of purchase returns in one cache, with an entry per database scope, and
 * hands it to the screens as a watched remote value.
 */
#include "features/purchases/providers/purchase_return_providers.h"

#include "core/database/db_scope.h"
#include "core/network/api_client.h"

namespace brovan {

namespace {

RemoteValueCache& purchaseReturnsCache()
{
    // Built on first use and shared afterwards. The fetch ignores its key, which only separates
    // the entries.
    static RemoteValueCache cache(RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QList<PurchaseReturnRow> rows = co_await PurchaseReturnProviders::purchaseReturnRepositoryProvider().list();
        co_return QVariant::fromValue(rows);
    });
    return cache;
}

} // namespace

namespace PurchaseReturnProviders {

PurchaseReturnRepository& purchaseReturnRepositoryProvider()
{
    return PurchaseReturnRepository::instance();
}

RemoteValue* purchaseReturnsProvider(QObject* watcher)
{
    return purchaseReturnsCache().watch(currentDbScope().digest(), watcher);
}

void invalidatePurchaseReturns()
{
    // Touches the entry of the scope open now; entries of other scopes stay as they are.
    purchaseReturnsCache().invalidate(currentDbScope().digest());
}

QList<PurchaseReturnRow> returnsOf(const RemoteValue* v)
{
    // A null or still unloaded value gives an empty list, so check the value's own state to tell
    // "none" from "not loaded".
    return v && v->hasValue() ? v->value().value<QList<PurchaseReturnRow>>() : QList<PurchaseReturnRow>{};
}

} // namespace PurchaseReturnProviders

} // namespace brovan
