#pragma once

#include <QCoroTask>

#include "features/banking/data/banking_repository.h"
#include "features/banking/data/budget_repository.h"
#include "features/banking/data/fixed_asset_repository.h"

#include <QDateTime>
#include <optional>

namespace brovan {

// The banking facade the screens call: it builds the insert records with the balance
// rules of bank accounts, the budgets' heads and the assets' codes and lives, and hands
// them to the repositories. Amounts are kept as given, at full precision.
class BankingService {
public:
    explicit BankingService(BankingRepository banking);
    static BankingService forCurrentDatabase();

    // The opening balance is the account's first current balance.
    QCoro::Task<qint64> createBankAccount(QString name, QString bankName, std::optional<QString> branchName,
        QString accountNumber, QString accountType, double openingBalance, std::optional<QDateTime> openingBalanceDate) const;
    // Fails with BankingException when the account is not on this device.
    QCoro::Task<qint64> addBankTransaction(qint64 accountId, QDateTime date, QString description,
        std::optional<QString> reference, double creditAmount, double debitAmount) const;

    // The movement's reconciled flag, online; the state the server ended with.
    QCoro::Task<bool> setReconciled(qint64 transactionId, bool wanted) const;

    // A budget of the fiscal year, "draft"; the new local id.
    QCoro::Task<qint64> createBudget(int fiscalYear, QString name) const;
    // A free-text head (account 0); the new head's id.
    QCoro::Task<qint64> addBudgetLine(QString headName, qint64 budgetId, double amount) const;
    // The code is "FA-" and the clock's last five digits (the next free one when taken);
    // a life below 1 month becomes 60.
    QCoro::Task<qint64> createAsset(QString category, QString name, QDateTime purchaseDate, int usefulLifeMonths,
        double purchaseCost, double residualValue) const;
    // This local month's charge.
    QCoro::Task<DepreciationRun> runDepreciation(qint64 assetId) const;

    static QString assetCodeAt(qint64 msSinceEpoch);
    // The local "yyyy-MM" of a moment.
    static QString periodOf(const QDateTime& when);

    const BankingRepository& banking() const { return m_banking; }
    const BudgetRepository& budgets() const { return m_budgets; }
    const FixedAssetRepository& assets() const { return m_assets; }

private:
    BankingRepository m_banking;
    BudgetRepository m_budgets;
    FixedAssetRepository m_assets;
};

// The live lists the screens read, owned by parent.
LiveQuery<std::vector<BankAccount>>* bankAccountsStreamProvider(QObject* parent);
LiveQuery<std::vector<BankMovementLine>>* bankTransactionsStreamProvider(qint64 accountId, QObject* parent);
LiveQuery<std::vector<Budget>>* budgetsStreamProvider(QObject* parent);
// Every cheque by maturity; the dashboard's cheque alerts read it too (every type other
// than "received" counts as issued: ChequeRepository::summarise).
LiveQuery<std::vector<Cheque>>* chequesStreamProvider(QObject* parent);
LiveQuery<std::vector<Loan>>* loansStreamProvider(QObject* parent);
LiveQuery<std::vector<FixedAsset>>* fixedAssetsStreamProvider(QObject* parent);

} // namespace brovan
