#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// A movement names its account by the account's server id, which a movement entered
// offline does not know yet: the push reads it from the account as it is then, and
// holds the movement back while the account has none.
std::optional<SyncFeatureWiring::FkWait> resolveBankTransactionAccount(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

// Adds the banking resolvers to the process-wide wiring, beside those already there.
void installBankingSyncWiring();

} // namespace brovan
