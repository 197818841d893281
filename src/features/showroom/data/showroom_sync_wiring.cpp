/*
 * Registers the customer resolver for showroom sales, either on a wiring passed in or through the
 * current one.
 */
#include "features/showroom/data/showroom_sync_wiring.h"

#include "features/sales/data/row_customer_resolver.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void addShowroomSyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(rowCustomerResolver(u"ShowroomSale"_s, u"showroom_sales"_s));
}

void installShowroomSyncWiring()
{
    // Passes the hook function itself, so both routes share one list of resolvers.
    SyncFeatureWiring::addToCurrent(addShowroomSyncHooks);
}

} // namespace brovan
