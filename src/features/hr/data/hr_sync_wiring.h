#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// Push time: an "Employee" takes its department's server id, an "Attendance" or a
// "LeaveRequest" its employee's, when the payload has none (the parent had none when
// the entry was queued). While the employee has none yet the entry waits for it; a
// department without one waits only while its own CREATE is still queued.
std::optional<SyncFeatureWiring::FkWait> hrParentsResolver(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

// The HR area's hooks: the resolver above and the appliers of the pay mirrors and the
// appraisal, recruitment and training records.
void addHrSyncHooks(SyncFeatureWiring& wiring);
// The same on the process-wide wiring (tests; start-up goes through registerFeatures).
void installHrSyncWiring();

} // namespace brovan
