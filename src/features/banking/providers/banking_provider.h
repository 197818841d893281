#pragma once

#include "features/banking/data/banking_repository.h"

#include <QDateTime>
#include <optional>

namespace brovan {

// The banking facade the screens call: it builds the insert records with the balance
// rules of bank accounts and hands them to the repository. Amounts are kept as given,
// at full precision.
class BankingService {
public:
    explicit BankingService(BankingRepository banking) : m_banking(banking) { }
    static BankingService forCurrentDatabase();

    // The opening balance is the account's first current balance.
    QCoro::Task<qint64> createBankAccount(QString name, QString bankName, std::optional<QString> branchName,
        QString accountNumber, QString accountType, double openingBalance, std::optional<QDateTime> openingBalanceDate) const;
    // Fails with BankingException when the account is not on this device.
    QCoro::Task<qint64> addBankTransaction(qint64 accountId, QDateTime date, QString description,
        std::optional<QString> reference, double creditAmount, double debitAmount) const;

    // The movement's reconciled flag, online; the state the server ended with.
    QCoro::Task<bool> setReconciled(qint64 transactionId, bool wanted) const;

    const BankingRepository& banking() const { return m_banking; }

private:
    BankingRepository m_banking;
};

// The live lists the screens read, owned by parent.
LiveQuery<std::vector<BankAccount>>* bankAccountsStreamProvider(QObject* parent);
LiveQuery<std::vector<BankTransaction>>* bankTransactionsStreamProvider(qint64 accountId, QObject* parent);

} // namespace brovan
