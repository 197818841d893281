#include "core/sync/sync_feature_wiring.h"

namespace brovan {

namespace {
SyncFeatureWiring& slot()
{
    static SyncFeatureWiring wiring;
    return wiring;
}
} // namespace

void SyncFeatureWiring::addFkResolver(FkResolver resolver)
{
    auto earlier = fkResolvers;
    fkResolvers = [earlier = std::move(earlier), resolver = std::move(resolver)] {
        auto all = earlier ? earlier() : std::vector<FkResolver>{};
        all.push_back(resolver);
        return all;
    };
}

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
