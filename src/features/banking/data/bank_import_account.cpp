#include "features/banking/data/bank_import_account.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"

namespace brovan {

QCoro::Task<std::optional<QString>> bankAccountServerId(qint64 localId)
{
    std::optional<QString> id;
    try {
        id = co_await databaseProvider().run(
            [localId](DbConnection& c) { return SyncHelpers::bankAccountRemoteId(c, localId); });
    } catch (...) {
        co_return std::nullopt;
    }
    if (id && id->isEmpty())
        co_return std::nullopt;
    co_return id;
}

} // namespace brovan
