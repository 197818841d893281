/*
 * Keeps one process-wide set of hooks and grows its lists by wrapping functions; a sync service
 * calls those functions once, at construction, so hooks added later reach only services made
 * afterwards.
 */
#include "core/sync/sync_feature_wiring.h"

namespace brovan {

namespace {
SyncFeatureWiring& slot()
{
    static SyncFeatureWiring wiring;
    return wiring;
}

// The list `earlier` gives, with `item` after it.
template <class T>
std::function<std::vector<T>()> withHookAppended(std::function<std::vector<T>()> earlier, T item)
{
    // The new function owns the previous one and calls it first: adding A, then B gives {A, B}.
    return [earlier = std::move(earlier), item = std::move(item)] {
        auto all = earlier ? earlier() : std::vector<T>{};
        all.push_back(item);
        return all;
    };
}
} // namespace

void SyncFeatureWiring::addFkResolver(FkResolver resolver)
{
    fkResolvers = withHookAppended(std::move(fkResolvers), std::move(resolver));
}

void SyncFeatureWiring::addReadBackFinder(ReadBackFinder finder)
{
    readBackFinders = withHookAppended(std::move(readBackFinders), std::move(finder));
}

SyncFeatureWiring& SyncFeatureWiring::current()
{
    return slot();
}

void SyncFeatureWiring::replace(SyncFeatureWiring wiring)
{
    slot() = std::move(wiring);
}

void SyncFeatureWiring::addToCurrent(void (*addHooks)(SyncFeatureWiring&))
{
    // Works on a copy, so an addHooks that throws leaves the current wiring as it was.
    SyncFeatureWiring wiring = current();
    addHooks(wiring);
    replace(std::move(wiring));
}

void SyncFeatureWiring::resetForTests()
{
    slot() = SyncFeatureWiring{};
}

} // namespace brovan
