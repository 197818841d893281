#include "app/feature_registration.h"

namespace brovan {

void registerFeatures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Feature areas add their hooks here as they arrive.
}

} // namespace brovan
