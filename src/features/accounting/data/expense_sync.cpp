/*
 * Supplies the push step that puts account server ids into a queued expense. The resolver goes
 * from the entry's local id to the expense row, then to its two accounts, and either completes the
 * payload or returns a wait.
 */
#include "features/accounting/data/expense_sync.h"

#include "core/database/db_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SyncFeatureWiring::FkResolver expenseAccountsResolver()
{
    return [](DbConnection& c, const QString& entityType, std::optional<qint64> localId,
               QJsonObject& payload) -> std::optional<SyncFeatureWiring::FkWait> {
        // Other entity types, and entries without a local id, pass through untouched.
        if (entityType != u"Expense"_s || !localId)
            return std::nullopt;
        const auto rows
            = c.query(u"SELECT category_account_id, payment_account_id FROM expenses WHERE id = ?"_s, {*localId});
        if (rows.empty())
            return std::nullopt; // nothing here to read: the payload goes as queued
        const std::pair<QString, QString> keys[] = {{u"categoryAccountId"_s, u"category_account_id"_s},
            {u"paymentAccountId"_s, u"payment_account_id"_s}};
        for (const auto& [key, column] : keys) {
            const auto account
                = c.query(u"SELECT name, remote_id FROM accounts WHERE id = ?"_s, {rows.front().value(column)});
            if (account.empty())
                continue; // an account gone here: what was queued stands
            const QString serverId = account.front().value(u"remote_id"_s).toString();
            // The first account without an id stops the loop and is named in the wait; the
            // category is tried before the payment account.
            if (serverId.isEmpty())
                return SyncFeatureWiring::FkWait{account.front().value(u"name"_s).toString(), std::nullopt};
            // Replaces a queued id as well as a null, so the account's current id wins.
            payload.insert(key, serverId);
        }
        return std::nullopt;
    };
}

void addAccountingSyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(expenseAccountsResolver());
}

} // namespace brovan
