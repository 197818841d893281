#pragma once

#include "features/purchases/data/grn_repository.h"
#include "features/purchases/data/purchase_order_repository.h"
#include "features/purchases/data/purchase_repository.h"

namespace brovan {

// The purchase orders and goods received notes of the process-wide database. Each
// stream is one live query shared by every reader for the life of that database; a
// list's retry runs it again (invalidate…), making none.
namespace PurchaseProviders {

PurchaseOrderRepository purchaseOrderRepositoryProvider();
PurchaseOrderService purchaseOrderServiceProvider();
LiveQuery<std::vector<PurchaseOrder>>* purchaseOrdersStreamProvider();
void invalidatePurchaseOrdersStream();

GrnRepository grnRepositoryProvider();
GrnService grnServiceProvider();
LiveQuery<std::vector<GoodsReceivedNote>>* grnsStreamProvider();
void invalidateGrnsStream();

// The purchases recorded on the server, as the pull has brought them: the list and the
// purchase view read this one stream.
PurchaseRepository purchaseRepositoryProvider();
LiveQuery<std::vector<Purchase>>* purchasesStreamProvider();
void invalidatePurchasesStream();

} // namespace PurchaseProviders

} // namespace brovan
