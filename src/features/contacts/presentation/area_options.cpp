/*
 * Prepares the area choices of a contact form and decides what a typed area name should lead to.
 * The options are the active areas, plus the contact's stored area when no active one matches it;
 * the initial selection then searches that list by the same rule, server id before name. For a
 * typed name, the existing areas are split into active and retired, and the best match decides
 * between selecting, reactivating and creating.
 */
#include "features/contacts/presentation/area_options.h"

#include <algorithm>

namespace brovan {

namespace {

bool areaTextSet(const std::optional<QString>& v)
{
    return v && !v->isEmpty();
}

} // namespace

std::vector<AreaOption> buildAreaOptions(const std::vector<CustomerArea>& areas, const std::optional<QString>& storedServerId,
    const std::optional<QString>& storedName)
{
    std::vector<AreaOption> out;
    for (const CustomerArea& a : areas)
        if (a.isActive)
            out.push_back({a.id, a.remoteId, a.name});
    const auto has = [&](auto pred) { return std::any_of(out.begin(), out.end(), pred); };
    // A match by server id is enough even when the names differ, so an area renamed since the
    // contact was stored does not appear twice.
    if (areaTextSet(storedServerId) && has([&](const AreaOption& o) { return o.serverId == storedServerId; }))
        return out;
    if (areaTextSet(storedName) && has([&](const AreaOption& o) { return o.name == *storedName; }))
        return out;
    if (!areaTextSet(storedName))
        return out;
    // The stored area, for instance a retired one, goes first and has no local id, as no active
    // row stands behind it. Without it the form could not show the contact's present area.
    out.insert(out.begin(), AreaOption{std::nullopt, storedServerId, *storedName});
    return out;
}

std::optional<AreaOption> selectInitialAreaOption(const std::vector<AreaOption>& options,
    const std::optional<QString>& storedServerId, const std::optional<QString>& storedName)
{
    // A server id that matches no option does not end the search; the name still gets its turn.
    if (areaTextSet(storedServerId))
        for (const AreaOption& o : options)
            if (o.serverId == storedServerId)
                return o;
    if (areaTextSet(storedName))
        for (const AreaOption& o : options)
            if (o.name == *storedName)
                return o;
    return std::nullopt;
}

std::optional<AreaOption> resolveSelectedArea(const std::vector<AreaOption>& options, std::optional<qint64> key)
{
    if (!key)
        return std::nullopt;
    for (const AreaOption& o : options)
        if (o.key() == *key)
            return o;
    return std::nullopt;
}

// An area with a server id comes first, then the lower local id: id 9 with a server id beats id 3
// without one. Since local ids differ, the order leaves no ties.
bool areaSyncPreferred(const CustomerArea& a, const CustomerArea& b)
{
    const bool aHas = areaTextSet(a.remoteId);
    const bool bHas = areaTextSet(b.remoteId);
    if (aHas != bHas)
        return aHas;
    return a.id < b.id;
}

AreaDedupDecision decideAreaDedup(const std::vector<CustomerArea>& areas, const QString& typed)
{
    // Outer spaces and case are ignored, so " mirpur" finds "Mirpur"; spaces inside the name still
    // count.
    const QString key = typed.trimmed().toLower();
    std::vector<CustomerArea> active, retired;
    for (const CustomerArea& a : areas)
        if (a.name.trimmed().toLower() == key)
            (a.isActive ? active : retired).push_back(a);
    std::sort(active.begin(), active.end(), areaSyncPreferred);
    std::sort(retired.begin(), retired.end(), areaSyncPreferred);
    // An active match wins even when only a retired one has a server id.
    if (!active.empty())
        return {AreaDedupAction::SelectExistingActive, active.front()};
    if (!retired.empty())
        return {AreaDedupAction::ReactivateRetired, retired.front()};
    return {AreaDedupAction::CreateNew, std::nullopt};
}

} // namespace brovan
