#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

namespace colmap {
struct TableMap;
}

// The samity tables as the change log and the catalogue refresh bring them: one column
// map per table (declared as data), the applier registry over them, and the resolver
// that puts a parent's server id into a payload at push time.
namespace SamitySync {

// The ten samity tables by their SQL name, each with its applier.
SyncFeatureWiring::ApplierMap samityApplierRegistry();
// The map of one table (none for another name).
const colmap::TableMap* tableMap(const QString& table);

// Before a savings account, savings transaction, loan application or collection is
// pushed: fills "memberId", "accountId" or "loanId" from the local parent, or names the
// parent the server does not know yet (the push then waits).
std::optional<SyncFeatureWiring::FkWait> refreshSamityFks(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

// After a collection or a savings entry made here is refused for good or discarded: its
// loan (with the schedule) or account is read again, for the server's changes to it were
// held back while the entry was unsent.
std::optional<SyncFeatureWiring::ReadBack> heldBackSamityFigures(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId);

// Joins the registry, the resolver and the read-back to the wiring (called by registerFeatures).
void addSamitySyncHooks(SyncFeatureWiring& wiring);
// The same on the process-wide wiring, for tests.
void installSamitySyncWiring();

} // namespace SamitySync
} // namespace brovan
