/*
 * Gives the purchase screens their repositories, services and live lists over the process-wide
 * database. Repositories and services are made by value on each call, whereas a list is one shared
 * query found by its key, so the stream getter and its invalidate function have to name the same
 * key.
 */
#include "features/purchases/providers/purchase_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::PurchaseProviders {

namespace {
// Each key must differ from the others: two lists of different row types under one key would ask
// for the same shared query.
const QString kPurchaseOrders = u"purchaseOrders"_s;
const QString kGrns = u"grns"_s;
const QString kPurchases = u"purchases"_s;
} // namespace

PurchaseOrderRepository purchaseOrderRepositoryProvider()
{
    return PurchaseOrderRepository(databaseProvider());
}

PurchaseOrderService purchaseOrderServiceProvider()
{
    // The service gets its own repository, built over whatever databaseProvider() returns at this
    // call.
    return PurchaseOrderService(purchaseOrderRepositoryProvider());
}

LiveQuery<std::vector<PurchaseOrder>>* purchaseOrdersStreamProvider()
{
    return sharedRepositoryWatch(kPurchaseOrders, &PurchaseOrderRepository::watchPurchaseOrders);
}

void invalidatePurchaseOrdersStream()
{
    // Refreshes the query by key instead of replacing it, so readers keep the pointer they hold.
    refreshSharedQuery(databaseProvider(), kPurchaseOrders);
}

GrnRepository grnRepositoryProvider()
{
    return GrnRepository(databaseProvider());
}

GrnService grnServiceProvider()
{
    return GrnService(grnRepositoryProvider());
}

LiveQuery<std::vector<GoodsReceivedNote>>* grnsStreamProvider()
{
    return sharedRepositoryWatch(kGrns, &GrnRepository::watchGrns);
}

void invalidateGrnsStream()
{
    refreshSharedQuery(databaseProvider(), kGrns);
}

PurchaseRepository purchaseRepositoryProvider()
{
    return PurchaseRepository(databaseProvider());
}

LiveQuery<std::vector<Purchase>>* purchasesStreamProvider()
{
    return sharedRepositoryWatch(kPurchases, &PurchaseRepository::watchPurchases);
}

void invalidatePurchasesStream()
{
    refreshSharedQuery(databaseProvider(), kPurchases);
}

} // namespace brovan::PurchaseProviders
