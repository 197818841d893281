#include "app/feature_registration.h"

#include "features/banking/data/banking_sync_wiring.h"

namespace brovan {

void registerFeatures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Feature areas add their hooks here as they arrive.
    installBankingSyncWiring();
}

} // namespace brovan
