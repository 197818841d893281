/*
 * Looks up a local bank account's server id for the statement screens, and drops the result if the
 * screen has moved on during the read.
 */
#include "features/banking/data/bank_import_account.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"

#include <QPointer>

namespace brovan {

QCoro::Task<std::optional<QString>> bankAccountServerId(qint64 localId)
{
    std::optional<QString> id;
    try {
        id = co_await databaseProvider().run(
            [localId](DbConnection& c) { return SyncHelpers::bankAccountRemoteId(c, localId); });
    } catch (...) {
        // A failed read looks the same to the caller as an account with no server id.
        co_return std::nullopt;
    }
    if (id && id->isEmpty())
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<bool> takeBankAccountServerId(
    QObject* owner, const qint64& accountId, std::optional<QString>& serverId, bool& loaded)
{
    QPointer<QObject> guard(owner);
    // `accountId` refers to the owner's live member, so its value is copied before the wait: a
    // read begun for 5 that finds 7 afterwards is dropped.
    const qint64 id = accountId;
    const std::optional<QString> read = co_await bankAccountServerId(id);
    // The members live in the owner: they are read only once it is known to be there.
    if (!guard || id != accountId)
        co_return false;
    serverId = read;
    loaded = true;
    co_return true;
}

} // namespace brovan
