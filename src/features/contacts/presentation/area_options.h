#pragma once

#include "core/database/generated/catalogue.g.h"

#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// One entry of a contact's area choice: an active area, or (no local id) the contact's
// stored area when it is not among the active ones.
struct AreaOption {
    std::optional<qint64> localId;
    std::optional<QString> serverId;
    QString name;
    // The key the form keeps: the local id, -1 for the stored-area entry.
    qint64 key() const { return localId.value_or(-1); }
    bool operator==(const AreaOption&) const = default;
};

std::vector<AreaOption> buildAreaOptions(const std::vector<CustomerArea>& areas, const std::optional<QString>& storedServerId,
    const std::optional<QString>& storedName);
std::optional<AreaOption> selectInitialAreaOption(const std::vector<AreaOption>& options,
    const std::optional<QString>& storedServerId, const std::optional<QString>& storedName);
std::optional<AreaOption> resolveSelectedArea(const std::vector<AreaOption>& options, std::optional<qint64> key);

// What a typed new area name does: pick an active area of that name, bring a retired one
// back, or make a new one. Names compare trimmed and lower-cased, nothing more.
enum class AreaDedupAction { SelectExistingActive, ReactivateRetired, CreateNew };
struct AreaDedupDecision {
    AreaDedupAction action = AreaDedupAction::CreateNew;
    std::optional<CustomerArea> area;
};
AreaDedupDecision decideAreaDedup(const std::vector<CustomerArea>& areas, const QString& typed);

// An area with a server id first, then the lower local id.
bool areaSyncPreferred(const CustomerArea& a, const CustomerArea& b);

} // namespace brovan
