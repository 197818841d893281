/*
 * Reads and writes bank accounts and their movements, and shapes stored rows into the JSON that is
 * queued for the server. The member write functions copy their record into a job for the database,
 * and the job calls the static overload of the same name, which does the work inside a
 * transaction. reconcile goes another way: it reads the movement, asks the server, and stores the
 * answer directly, checking between these steps that the session is still the one it began in.
 */
#include "features/banking/data/banking_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/database/statement.h"
#include "core/l10n/localization.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/local_row_queue.h"
#include "core/utils/typed_number.h"
#include "features/banking/data/bank_import_api.h"
#include "features/banking/data/banking_exception.h"
#include "core/utils/business_day.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

BankingRepository BankingRepository::forCurrentDatabase()
{
    // The import API is handed over here because reconcile needs it; a repository built from a
    // database alone can do everything else but throws there.
    return BankingRepository(databaseProvider(), &bankImportApiProvider());
}

LiveQuery<std::vector<BankAccount>>* BankingRepository::watchAccounts(QObject* parent) const
{
    // The id settles the order of accounts that share a name, so they don't change places between
    // reads. An account with is_active = 0 drops out of this list, while getAccount still finds
    // it.
    return m_db->watch(BankAccountsTable(), u"WHERE is_active = 1 ORDER BY name ASC, id ASC"_s, {}, parent);
}

LiveQuery<std::vector<BankTransaction>>* BankingRepository::watchTransactions(qint64 accountId, QObject* parent) const
{
    return m_db->watch(BankTransactionsTable(), u"WHERE bank_account_id = ? ORDER BY transaction_date DESC, id DESC"_s,
        {accountId}, parent);
}

LiveQuery<std::vector<BankMovementLine>>* BankingRepository::watchMovementLines(qint64 accountId, QObject* parent) const
{
    return m_db->watchQuery<std::vector<BankMovementLine>>(
        [accountId](DbConnection& c) {
            // Columns are read back by position, from 0, and fill BankMovementLine in the order
            // its fields are declared. The select list, the read indexes and the struct have to
            // change together: debit and credit are both doubles, so swapping them would still
            // compile.
            Statement st = c.prepare(u"SELECT id, remote_id, transaction_date, description, reference, debit_amount, "
                                     u"credit_amount, is_reconciled FROM bank_transactions WHERE bank_account_id = ? "
                                     u"ORDER BY transaction_date DESC, id DESC"_s);
            st.bind(1, accountId);
            std::vector<BankMovementLine> rows;
            while (st.step())
                rows.push_back({st.readInt64(0, u"bank_transactions.id"), st.readTextOpt(1),
                    st.readInt64(2, u"bank_transactions.transaction_date"),
                    st.readText(3, u"bank_transactions.description"), st.readTextOpt(4),
                    st.readDouble(5, u"bank_transactions.debit_amount"),
                    st.readDouble(6, u"bank_transactions.credit_amount"),
                    st.readBool(7, u"bank_transactions.is_reconciled")});
            return rows;
        },
        parent);
}

QCoro::Task<std::optional<BankAccount>> BankingRepository::getAccount(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return c.selectOneOrNull(BankAccountsTable(), u"WHERE id = ?"_s, {id}); });
}

QString BankingRepository::wireDateTime(const QDateTime& value)
{
    // The value is turned into business wall time before it is formatted, so the text has no
    // offset to convert back with. A movement at 14:05 and 7 milliseconds ends in "T14:05:00.007".
    return BusinessDay::wallTime(value).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s);
}

QJsonObject BankingRepository::accountPayload(const BankAccount& row)
{
    // The opening balance goes into the payload but the current balance does not: that sum is kept
    // locally by addTransaction.
    QJsonObject p = serverIdPayload(row.remoteId);
    p.insert(u"name"_s, row.name);
    p.insert(u"bankName"_s, row.bankName);
    // A missing branch name leaves the key out instead of sending null; a stored empty text is
    // still sent.
    if (row.branchName)
        p.insert(u"branchName"_s, *row.branchName);
    p.insert(u"accountNumber"_s, row.accountNumber);
    p.insert(u"accountType"_s, row.accountType);
    p.insert(u"openingBalance"_s, row.openingBalance);
    // Only the calendar day is sent here, unlike a movement's date, which keeps its time.
    if (row.openingBalanceDate)
        p.insert(u"openingBalanceDate"_s, BusinessDay::dayOf(*row.openingBalanceDate).toString(Qt::ISODate));
    p.insert(u"currency"_s, row.currency);
    p.insert(u"isActive"_s, row.isActive);
    return p;
}

QJsonObject BankingRepository::transactionPayload(const BankTransaction& row, const std::optional<QString>& accountRemoteId)
{
    QJsonObject p = serverIdPayload(row.remoteId);
    // An empty server id counts as none, so the key is left out and the push can tell that it
    // still has to be filled in.
    if (accountRemoteId && !accountRemoteId->isEmpty())
        p.insert(u"bankAccountId"_s, *accountRemoteId);
    p.insert(u"transactionDate"_s, wireDateTime(row.transactionDate));
    p.insert(u"description"_s, row.description);
    if (row.reference)
        p.insert(u"reference"_s, *row.reference);
    p.insert(u"debitAmount"_s, row.debitAmount);
    p.insert(u"creditAmount"_s, row.creditAmount);
    if (row.runningBalance)
        p.insert(u"runningBalance"_s, *row.runningBalance);
    return p;
}

qint64 BankingRepository::createAccount(DbConnection& c, const BankAccountsCompanion& record)
{
    return c.transaction(
        [&](DbConnection& t) { return insertAndQueueCreate<BankAccountsTable>(t, record, u"BankAccount"_s, accountPayload); });
}

QCoro::Task<qint64> BankingRepository::createAccount(BankAccountsCompanion record) const
{
    // The record is captured by value, so the job has its own copy and does not depend on the
    // caller's variable.
    return m_db->run([record](DbConnection& c) { return createAccount(c, record); });
}

// The new balance is written twice, on the movement and on the account, so the next movement
// starts from it. With 1000 on the account, a debit of 250 stores 750 in both places, and a credit
// of 100 after it stores 850.
qint64 BankingRepository::addTransaction(DbConnection& c, const BankTransactionsCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        // A record without an account id looks for account 0, and ends in the exception below when
        // there is no such row.
        const qint64 accountId = record.bankAccountId.present() ? record.bankAccountId.value() : 0;
        const auto account = t.selectOneOrNull(BankAccountsTable(), u"WHERE id = ?"_s, {accountId});
        if (!account)
            throw BankingException(Localization::instance().t(u"banking.account_missing"_s));
        // An amount the record leaves out counts as zero, so a movement can give just one side.
        const double credit = record.creditAmount.present() ? record.creditAmount.value() : 0.0;
        const double debit = record.debitAmount.present() ? record.debitAmount.value() : 0.0;
        // Read inside the transaction: two movements entered back to back chain. A balance
        // past what the typed cap allows (or not finite) is refused: it would be stored
        // inexact and sent as null.
        const double balance = account->currentBalance + credit - debit;
        // The balance is checked as well as the two amounts, because amounts within the cap can
        // still add up to a sum beyond it. All of this comes before the insert, so a refusal has
        // nothing to undo.
        if (!withinTypedNumberCap(credit) || !withinTypedNumberCap(debit) || !withinTypedNumberCap(balance))
            throw BankingException(Localization::instance().t(u"app.number_too_large"_s));
        // A running balance supplied by the caller is replaced by the one worked out here.
        BankTransactionsCompanion withBalance = record;
        withBalance.runningBalance = std::optional<double>(balance);
        const qint64 id = t.insert(withBalance);
        // The sum is stored as a finished value, not added in SQL; it is current because the
        // account was read in this same transaction.
        t.execute(u"UPDATE bank_accounts SET current_balance = ? WHERE id = ?"_s, {balance, accountId});
        // Read back so that the payload carries the column defaults the record did not set.
        const BankTransaction row = t.selectOne(BankTransactionsTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueCreate(
            t, u"BankTransaction"_s, id, transactionPayload(row, SyncHelpers::bankAccountRemoteId(t, accountId)));
        return id;
    });
}

QCoro::Task<qint64> BankingRepository::addTransaction(BankTransactionsCompanion record) const
{
    return m_db->run([record](DbConnection& c) { return addTransaction(c, record); });
}

QCoro::Task<bool> BankingRepository::reconcile(qint64 transactionId, bool wanted) const
{
    if (!m_api)
        throw std::logic_error("BankingRepository has no BankImportApi");
    // Both pointers are copied before the first suspension, and no member is used after it, so the
    // rest of the coroutine does not need the repository object to be alive.
    AppDatabase* db = m_db;
    BankImportApi* api = m_api;
    // The movement is this session's and this file's: an answer that arrives after a
    // sign-out or a switch to another company is neither toggled again nor stored, for
    // the id it names is another company's row by then.
    const ScopeTicket session;
    QCoro::Task<std::optional<BankTransaction>> read = db->run([transactionId](DbConnection& c) {
        return c.selectOneOrNull(BankTransactionsTable(), u"WHERE id = ?"_s, {transactionId});
    });
    const std::optional<BankTransaction> row = co_await std::move(read);
    // Read from the file open by then: what it says of the movement is not this one's.
    session.check();
    if (!row)
        throw BankImportException(Localization::instance().t(u"bank_import.errors.txn_missing"_s));
    // A missing server id and an empty one are treated alike: the server has no movement to toggle
    // yet.
    const QString remoteId = row->remoteId.value_or(QString());
    if (remoteId.isEmpty())
        throw BankImportException(Localization::instance().t(u"bank_import.errors.not_synced"_s));
    QCoro::Task<bool> first = api->reconcile(remoteId);
    bool state = co_await std::move(first);
    session.check();
    // If the server already held the wanted state, the first toggle undid it and the second brings
    // it back: wanted true, answers false, then true. There are at most two requests, so a second
    // answer that still differs is accepted.
    if (state != wanted) {
        QCoro::Task<bool> second = api->reconcile(remoteId);
        state = co_await std::move(second);
        session.check();
    }
    // The server's last answer is stored and returned, not the wanted value, so a caller has to
    // look at the result. No suspension lies between the last session check and this write being
    // handed to the database.
    QCoro::Task<void> store = db->run([transactionId, state](DbConnection& c) {
        c.execute(u"UPDATE bank_transactions SET is_reconciled = ? WHERE id = ?"_s, {state, transactionId});
    });
    co_await std::move(store);
    co_return state;
}

} // namespace brovan
