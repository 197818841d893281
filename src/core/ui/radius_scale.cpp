/*
 * Creates the shared radius scale on first call; static destruction at exit skips it.
 */
#include "core/ui/radius_scale.h"

namespace brovan {

AppRadius& AppRadius::instance()
{
    static AppRadius* r = new AppRadius;
    return *r;
}

} // namespace brovan
