#include "core/sync/sync_feature_wiring.h"

namespace brovan {

namespace {
SyncFeatureWiring& slot()
{
    static SyncFeatureWiring wiring;
    return wiring;
}
} // namespace

SyncFeatureWiring& SyncFeatureWiring::current()
{
    return slot();
}

void SyncFeatureWiring::replace(SyncFeatureWiring wiring)
{
    slot() = std::move(wiring);
}

void SyncFeatureWiring::resetForTests()
{
    slot() = SyncFeatureWiring{};
}

} // namespace brovan
