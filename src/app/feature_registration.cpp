/*
 * Passes the sync engine's wiring through each feature area in turn. The hooks gather in a local
 * copy that replaces the current wiring in one step.
 */
#include "app/feature_registration.h"

#include "core/sync/sync_feature_wiring.h"
#include "features/accounting/data/expense_sync.h"
#include "features/banking/data/banking_sync_wiring.h"
#include "features/showroom/data/showroom_sync_wiring.h"
#include "features/hr/data/hr_sync_wiring.h"
#include "features/deliveries/data/project_repository.h"
#include "features/samity/data/samity_sync.h"

namespace brovan {

void registerFeatures()
{
    // A repeated run would start from wiring that already holds these hooks, so later calls return
    // at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // Feature areas add their hooks here as they arrive.
    SyncFeatureWiring wiring = SyncFeatureWiring::current();
    addAccountingSyncHooks(wiring);
    addBankingSyncHooks(wiring);
    addShowroomSyncHooks(wiring);
    addHrSyncHooks(wiring);
    addDeliveriesSyncHooks(wiring);
    SamitySync::addSamitySyncHooks(wiring);
    SyncFeatureWiring::replace(std::move(wiring));
}

} // namespace brovan
