#pragma once

#include "core/sync/sync_feature_wiring.h"

namespace brovan {

// A movement names its account by the account's server id, which a movement entered
// offline does not know yet: the push reads it from the account as it is then, and
// holds the movement back while the account has none.
std::optional<SyncFeatureWiring::FkWait> resolveBankTransactionAccount(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

// A month's depreciation names its asset by the asset's server id ("remoteId" and
// "assetId"): a run made before the asset reached the server waits for it.
std::optional<SyncFeatureWiring::FkWait> resolveAssetDepreciationAsset(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload);

void addBankingSyncHooks(SyncFeatureWiring& wiring);
// Adds the banking resolvers to the process-wide wiring, beside those already there.
void installBankingSyncWiring();

} // namespace brovan
