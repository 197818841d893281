#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// A sale's CREATE names its customer by server id: one made offline is waited for, so
// the sale never reaches the server without its customer.
void addShowroomSyncHooks(SyncFeatureWiring& wiring);
// The same on the process-wide wiring (tests that make their own sync service).
void installShowroomSyncWiring();

} // namespace brovan
