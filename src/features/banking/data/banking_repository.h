#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class BankImportApi;
class DbConnection;

// A movement as the transactions screen lists it: what a row shows or acts on and no
// more. The value date stays in seconds; its local day is worked out when the row is
// shown, not for every movement of the account at each read.
struct BankMovementLine {
    qint64 id = 0;
    std::optional<QString> remoteId;
    qint64 dateSecs = 0;
    QString description;
    std::optional<QString> reference;
    double debitAmount = 0;
    double creditAmount = 0;
    bool isReconciled = false;
};

// The business's bank accounts and the movements on each. Local first: a new account
// or movement is written with its outbox row in one transaction, so a failed write
// leaves neither. An account's current balance is this device's running sum until the
// server's figure comes back with a pull.
class BankingRepository {
public:
    explicit BankingRepository(AppDatabase& db, BankImportApi* api = nullptr) : m_db(&db), m_api(api) { }
    static BankingRepository forCurrentDatabase();
    AppDatabase& database() const { return *m_db; }

    // Active accounts by name.
    LiveQuery<std::vector<BankAccount>>* watchAccounts(QObject* parent) const;
    // One account's movements, newest value date first, the later entry first on an equal date.
    LiveQuery<std::vector<BankTransaction>>* watchTransactions(qint64 accountId, QObject* parent) const;
    // The same movements in the same order, as the list's lines.
    LiveQuery<std::vector<BankMovementLine>>* watchMovementLines(qint64 accountId, QObject* parent) const;

    QCoro::Task<std::optional<BankAccount>> getAccount(qint64 id) const;

    // The new account's local id. Columns the record leaves out take their defaults,
    // and the payload is built from the row as stored.
    QCoro::Task<qint64> createAccount(BankAccountsCompanion record) const;
    static qint64 createAccount(DbConnection& c, const BankAccountsCompanion& record);

    // Enters one movement: the account's balance moves by credit − debit and the
    // movement keeps the balance right after it (order of entry, not of date). The new
    // movement's local id. An account that is not on this device throws BankingException.
    QCoro::Task<qint64> addTransaction(BankTransactionsCompanion record) const;
    static qint64 addTransaction(DbConnection& c, const BankTransactionsCompanion& record);

    // Asks the server to set a movement's reconciled flag to `wanted` (the server
    // toggles: a first answer that is not the wanted state is followed by one more
    // toggle, whose answer is taken), then stores the final state; nothing is queued.
    // A movement that is not here, or has no server id yet, fails with
    // BankImportException before any request; so do the server's refusals, and the
    // local flag then stays as it was.
    QCoro::Task<bool> reconcile(qint64 transactionId, bool wanted) const;

    static QJsonObject accountPayload(const BankAccount& row);
    // "bankAccountId" is the account's server id when it has one; the push fills it in
    // for a movement entered before its account reached the server.
    static QJsonObject transactionPayload(const BankTransaction& row, const std::optional<QString>& accountRemoteId);
    // "transactionDate" as sent: local date and time to the millisecond, no zone.
    static QString wireDateTime(const QDateTime& value);

private:
    AppDatabase* m_db;
    BankImportApi* m_api;
};

} // namespace brovan
