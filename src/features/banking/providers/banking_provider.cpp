#include "features/banking/providers/banking_provider.h"

#include "core/database/database_provider.h"

namespace brovan {

BankingService BankingService::forCurrentDatabase()
{
    return BankingService(BankingRepository::forCurrentDatabase());
}

QCoro::Task<qint64> BankingService::createBankAccount(QString name, QString bankName,
    std::optional<QString> branchName, QString accountNumber, QString accountType, double openingBalance,
    std::optional<QDateTime> openingBalanceDate) const
{
    BankAccountsCompanion rest;
    if (branchName)
        rest.branchName = std::optional<QString>(*branchName);
    rest.accountType = accountType;
    rest.openingBalance = openingBalance;
    rest.openingBalanceDate = openingBalanceDate;
    rest.currentBalance = openingBalance;
    return m_banking.createAccount(BankAccountsCompanion::insert(name, bankName, accountNumber, rest));
}

QCoro::Task<qint64> BankingService::addBankTransaction(qint64 accountId, QDateTime date, QString description,
    std::optional<QString> reference, double creditAmount, double debitAmount) const
{
    BankTransactionsCompanion rest;
    if (reference)
        rest.reference = std::optional<QString>(*reference);
    rest.creditAmount = creditAmount;
    rest.debitAmount = debitAmount;
    return m_banking.addTransaction(BankTransactionsCompanion::insert(accountId, date, description, rest));
}

QCoro::Task<bool> BankingService::setReconciled(qint64 transactionId, bool wanted) const
{
    return m_banking.reconcile(transactionId, wanted);
}

LiveQuery<std::vector<BankAccount>>* bankAccountsStreamProvider(QObject* parent)
{
    return BankingRepository::forCurrentDatabase().watchAccounts(parent);
}

LiveQuery<std::vector<BankTransaction>>* bankTransactionsStreamProvider(qint64 accountId, QObject* parent)
{
    return BankingRepository::forCurrentDatabase().watchTransactions(accountId, parent);
}

} // namespace brovan
