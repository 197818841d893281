#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// A sale's CREATE names its customer by server id: one made offline is waited for, so
// the sale never reaches the server without its customer.
std::optional<SyncFeatureWiring::FkWait> resolveShowroomSaleCustomer(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

void addShowroomSyncHooks(SyncFeatureWiring& wiring);
// The same on the process-wide wiring (tests that make their own sync service).
void installShowroomSyncWiring();

} // namespace brovan
