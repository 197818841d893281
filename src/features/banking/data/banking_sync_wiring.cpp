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
    if (account.isNull())
        return std::nullopt;
    const qint64 accountId = account.toLongLong();
    const auto remote = SyncHelpers::bankAccountRemoteId(c, accountId);
    if (!remote || remote->isEmpty()) {
        const QString name = c.scalar(u"SELECT name FROM bank_accounts WHERE id = ?"_s, {accountId}).toString();
        return SyncFeatureWiring::FkWait{name, DeferredOpException::Awaited{u"BankAccount"_s, accountId}};
    }
    payload.insert(u"bankAccountId"_s, *remote);
    return std::nullopt;
}

void installBankingSyncWiring()
{
    SyncFeatureWiring wiring = SyncFeatureWiring::current();
    auto earlier = wiring.fkResolvers;
    wiring.fkResolvers = [earlier] {
        std::vector<SyncFeatureWiring::FkResolver> all = earlier ? earlier() : std::vector<SyncFeatureWiring::FkResolver>{};
        all.push_back(resolveBankTransactionAccount);
        return all;
    };
    SyncFeatureWiring::replace(std::move(wiring));
}

} // namespace brovan
