/*
 * Writes transfers between two ledger accounts and supplies the live lists of transfers and of
 * accounts to choose from. createTransfer opens a transaction and lets writeTransfer insert the
 * row and queue the payload under the new local id. The functions in TransferProviders share each
 * list under a string key, and invalidateTransfersStream refreshes both by those same keys.
 */
#include "features/banking/data/transfer_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/business_day.h"
#include "features/sales/providers/shared_repository_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kTransferType = u"Transfer"_s;
// This key and the next must be the same where a list is shared and where it is refreshed, or the
// refresh would miss the list on screen.
const QString kTransfers = u"transfers"_s;
const QString kTransferAccounts = u"transferAccounts"_s;
} // namespace

QJsonObject TransferRepository::payload(
    const QDateTime& date, const QString& description, const Account& from, const Account& to, double amount)
{
    QJsonObject p;
    // An account without a server id is sent as an empty string, not left out. The picker's list
    // holds only accounts that have one.
    p.insert(u"fromAccountId"_s, from.remoteId.value_or(QString()));
    p.insert(u"toAccountId"_s, to.remoteId.value_or(QString()));
    p.insert(u"amount"_s, amount);
    p.insert(u"entryDate"_s, BusinessDay::dayOf(date).toString(u"yyyy-MM-dd"_s));
    if (!description.isEmpty())
        p.insert(u"description"_s, description);
    return p;
}

qint64 TransferRepository::writeTransfer(DbConnection& c, const QDateTime& date, const QString& description,
    const Account& from, const Account& to, double amount)
{
    return c.transaction([&](DbConnection& tx) {
        TransfersCompanion rest;
        // The names are stored beside the account ids, so the transfers list can be read from its
        // own table without a join.
        rest.fromName = from.name;
        rest.toName = to.name;
        rest.amount = amount;
        rest.entryDate = date;
        // A null description becomes an empty string before it is stored. The payload leaves out
        // both kinds.
        rest.description = std::optional<QString>(description.isNull() ? u""_s : description);
        // The insert comes first because the outbox entry is filed under the id it returns.
        const qint64 id = tx.insert(TransfersCompanion::insert(from.id, to.id, rest));
        SyncHelpers::enqueueCreate(tx, kTransferType, id, payload(date, description, from, to, amount));
        return id;
    });
}

QCoro::Task<qint64> TransferRepository::createTransfer(
    QDateTime date, QString description, Account from, Account to, double amount) const
{
    // Captures by copy, since the work may run after this function has returned and its parameters
    // are gone.
    return m_db->transaction(
        [=](DbConnection& c) { return writeTransfer(c, date, description, from, to, amount); });
}

LiveQuery<std::vector<Transfer>>* TransferRepository::watchTransfers(QObject* parent) const
{
    return m_db->watch(TransfersTable(), u"ORDER BY entry_date DESC, id DESC"_s, {}, parent);
}

// A server id is required because the payload names both accounts by it. If account 1120 has an
// active child, 1120 drops out and the child is offered when its own sub type fits; once no child
// is active, 1120 is offered again.
LiveQuery<std::vector<Account>>* TransferRepository::watchAccounts(QObject* parent) const
{
    // The cash, bank and mobile wallet accounts that take postings: the seeded three and
    // every account the server made under them (a bank account the user added is one);
    // a group, whose postings go to the accounts under it, is left out.
    return m_db->watch(AccountsTable(),
        u"WHERE is_active = 1 AND remote_id IS NOT NULL AND remote_id <> '' "
        u"AND (code IN ('1110', '1120', '1130') OR sub_type IN ('cash', 'bank', 'mobile_banking')) "
        u"AND NOT EXISTS (SELECT 1 FROM accounts AS child WHERE child.parent_id = accounts.id AND child.is_active = 1) "
        u"ORDER BY code, id"_s,
        {}, parent);
}

namespace TransferProviders {

TransferRepository transferRepositoryProvider()
{
    return TransferRepository(databaseProvider());
}

LiveQuery<std::vector<Transfer>>* transfersStreamProvider()
{
    return sharedRepositoryWatch(kTransfers, &TransferRepository::watchTransfers);
}

LiveQuery<std::vector<Account>>* transferAccountsProvider()
{
    return sharedRepositoryWatch(kTransferAccounts, &TransferRepository::watchAccounts);
}

// Refreshes the account picker along with the transfers, so the two lists are not left at
// different states.
void invalidateTransfersStream()
{
    refreshSharedQuery(databaseProvider(), kTransfers);
    refreshSharedQuery(databaseProvider(), kTransferAccounts);
}

} // namespace TransferProviders

} // namespace brovan
