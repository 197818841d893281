#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// The expense's accounts at push time: "categoryAccountId" and "paymentAccountId" are
// read from the accounts the expense row names, so an expense recorded before an
// account had its server id (the assistant may pass any account) goes with both ids
// once the pull has brought them, and waits until then instead of going without.
SyncFeatureWiring::FkResolver expenseAccountsResolver();

// Adds the accounting area's hooks to the wiring, keeping those already there.
void addAccountingSyncHooks(SyncFeatureWiring& wiring);

} // namespace brovan
