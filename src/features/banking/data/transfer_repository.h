#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>

namespace brovan {

class AppDatabase;
class DbConnection;

// Fund transfers between the shop's cash and bank ledger accounts (1110, 1120, 1130 and
// the accounts under them, the bank accounts the user added among them).
// A transfer is its `transfers` row and a CREATE "Transfer" in the outbox, written in
// one transaction; the server books it as a journal entry. It moves no `bank_accounts`
// balance and writes no bank transaction here.
class TransferRepository {
public:
    explicit TransferRepository(AppDatabase& db) : m_db(&db) { }

    // Gives the new transfer's local id.
    QCoro::Task<qint64> createTransfer(QDateTime date, QString description, Account from, Account to, double amount) const;
    // Every transfer, latest date first, then newest local id.
    LiveQuery<std::vector<Transfer>>* watchTransfers(QObject* parent) const;
    // The accounts a transfer can move money between, by code.
    LiveQuery<std::vector<Account>>* watchAccounts(QObject* parent) const;

    // On the worker, inside the caller's transaction.
    static qint64 writeTransfer(DbConnection& c, const QDateTime& date, const QString& description, const Account& from,
        const Account& to, double amount);
    // The two accounts' server ids, the amount as entered, the calendar date, and the
    // description only when there is one.
    static QJsonObject payload(const QDateTime& date, const QString& description, const Account& from, const Account& to,
        double amount);

private:
    AppDatabase* m_db;
};

namespace TransferProviders {
TransferRepository transferRepositoryProvider();
LiveQuery<std::vector<Transfer>>* transfersStreamProvider();
LiveQuery<std::vector<Account>>* transferAccountsProvider();
void invalidateTransfersStream();
} // namespace TransferProviders

} // namespace brovan
