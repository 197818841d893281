/*
 * Puts parents' server ids into the payloads of movements and depreciation charges. Both resolvers
 * answer alike: an empty result means there is nothing to wait for, as with a row of another type
 * or a payload just filled in, while an FkWait gives the parent's name, type and local id.
 * addBankingSyncHooks registers the two, and installBankingSyncWiring passes it on to the shared
 * wiring.
 */
#include "features/banking/data/banking_sync_wiring.h"

#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<SyncFeatureWiring::FkWait> resolveBankTransactionAccount(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    if (entityType != u"BankTransaction"_s || !localId)
        return std::nullopt;
    const QVariant account = c.scalar(u"SELECT bank_account_id FROM bank_transactions WHERE id = ?"_s, {*localId});
    // With no account to look up, the payload goes on as it was queued.
    if (account.isNull())
        return std::nullopt;
    const qint64 accountId = account.toLongLong();
    const auto remote = SyncHelpers::bankAccountRemoteId(c, accountId);
    if (!remote || remote->isEmpty()) {
        const QString name = c.scalar(u"SELECT name FROM bank_accounts WHERE id = ?"_s, {accountId}).toString();
        return SyncFeatureWiring::FkWait{name, DeferredOpException::Awaited{u"BankAccount"_s, accountId}};
    }
    // insert replaces an existing key, so the account's present server id wins over one queued
    // earlier.
    payload.insert(u"bankAccountId"_s, *remote);
    return std::nullopt;
}

std::optional<SyncFeatureWiring::FkWait> resolveAssetDepreciationAsset(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    // The charge's outbox row carries the asset's local id, not the charge's.
    if (entityType != u"AssetDepreciation"_s || !localId)
        return std::nullopt;
    const auto rows = c.query(u"SELECT name, remote_id FROM fixed_assets WHERE id = ?"_s, {*localId});
    if (rows.empty())
        return std::nullopt; // the asset is gone here: the charge goes as it was queued
    const QString remote = rows.front().value(u"remote_id"_s).toString();
    if (remote.isEmpty())
        return SyncFeatureWiring::FkWait{
            rows.front().value(u"name"_s).toString(), DeferredOpException::Awaited{u"FixedAsset"_s, *localId}};
    // Both keys take the same value, the asset's server id.
    payload.insert(u"remoteId"_s, remote);
    payload.insert(u"assetId"_s, remote);
    return std::nullopt;
}

void addBankingSyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(resolveBankTransactionAccount);
    wiring.addFkResolver(resolveAssetDepreciationAsset);
}

void installBankingSyncWiring()
{
    SyncFeatureWiring::addToCurrent(addBankingSyncHooks);
}

} // namespace brovan
