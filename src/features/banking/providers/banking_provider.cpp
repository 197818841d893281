/*
 * Turns plain values from the controllers into insert records and hands them to the repositories,
 * whose tasks are returned directly rather than awaited here. What a record requires goes through
 * its companion's insert; the remaining fields are set on a separate companion first. The three
 * repositories of one service work on the same database, the one its BankingRepository came with.
 * The functions at the end open live queries on the current database for a given parent.
 */
#include "features/banking/providers/banking_provider.h"

#include "core/database/database_provider.h"
#include "features/banking/data/cheque_repository.h"
#include "features/banking/data/loan_repository.h"
#include "core/utils/business_day.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

BankingService::BankingService(BankingRepository banking)
    : m_banking(banking), m_budgets(banking.database()), m_assets(banking.database())
{
}

// Controllers build a service for each operation instead of keeping one, so the database is looked
// up at the time of the call.
BankingService BankingService::forCurrentDatabase()
{
    return BankingService(BankingRepository::forCurrentDatabase());
}

QCoro::Task<qint64> BankingService::createBankAccount(QString name, QString bankName,
    std::optional<QString> branchName, QString accountNumber, QString accountType, double openingBalance,
    std::optional<QDateTime> openingBalanceDate) const
{
    BankAccountsCompanion rest;
    // Without a branch the field is left untouched in the record, not set to an empty text.
    if (branchName)
        rest.branchName = std::optional<QString>(*branchName);
    rest.accountType = accountType;
    rest.openingBalance = openingBalance;
    rest.openingBalanceDate = openingBalanceDate;
    // Both balances start equal: an opening of -200 gives a current balance of -200.
    rest.currentBalance = openingBalance;
    return m_banking.createAccount(BankAccountsCompanion::insert(name, bankName, accountNumber, rest));
}

QCoro::Task<qint64> BankingService::addBankTransaction(qint64 accountId, QDateTime date, QString description,
    std::optional<QString> reference, double creditAmount, double debitAmount) const
{
    BankTransactionsCompanion rest;
    if (reference)
        rest.reference = std::optional<QString>(*reference);
    // Credit and debit stay two separate figures; nothing is netted here.
    rest.creditAmount = creditAmount;
    rest.debitAmount = debitAmount;
    return m_banking.addTransaction(BankTransactionsCompanion::insert(accountId, date, description, rest));
}

QCoro::Task<bool> BankingService::setReconciled(qint64 transactionId, bool wanted) const
{
    return m_banking.reconcile(transactionId, wanted);
}

QCoro::Task<qint64> BankingService::createBudget(int fiscalYear, QString name) const
{
    return m_budgets.createBudget(BudgetsCompanion::insert(name, qint64(fiscalYear)));
}

QCoro::Task<qint64> BankingService::addBudgetLine(QString headName, qint64 budgetId, double amount) const
{
    BudgetLinesCompanion rest;
    rest.budgetedAmount = amount;
    return m_budgets.addLine(BudgetLinesCompanion::insert(budgetId, 0, headName, rest));
}

QString BankingService::assetCodeAt(qint64 msSinceEpoch)
{
    // Present-day millisecond counts have 13 digits, so dropping the first 8 leaves 5:
    // 1700000012345 gives "FA-12345". The same ending comes round every 100 seconds, so the code
    // alone does not guarantee uniqueness.
    return u"FA-"_s + QString::number(msSinceEpoch).mid(8);
}

QString BankingService::periodOf(const QDateTime& when)
{
    // The moment is turned into a business day first, so near midnight the month is that day's.
    // The month has two digits, which keeps the texts in date order: "2025-09" sorts before
    // "2025-10".
    return BusinessDay::dayOf(when).toString(u"yyyy-MM"_s);
}

QCoro::Task<qint64> BankingService::createAsset(QString category, QString name, QDateTime purchaseDate,
    int usefulLifeMonths, double purchaseCost, double residualValue) const
{
    FixedAssetsCompanion rest;
    rest.assetCategory = category;
    rest.residualValue = residualValue;
    // 0 and -5 both become 60, while 1 and 36 are kept.
    rest.usefulLifeMonths = qint64(usefulLifeMonths < 1 ? 60 : usefulLifeMonths);
    return m_assets.createAsset(FixedAssetsCompanion::insert(
        assetCodeAt(QDateTime::currentMSecsSinceEpoch()), name, purchaseDate, purchaseCost, rest));
}

QCoro::Task<DepreciationRun> BankingService::runDepreciation(qint64 assetId) const
{
    // FixedAssetsController uses the same clock and periodOf for its list of charged assets, so
    // the run and the row's button go by the same month rule.
    return m_assets.runDepreciation(assetId, periodOf(Platform::clock().now()));
}

LiveQuery<std::vector<Budget>>* budgetsStreamProvider(QObject* parent)
{
    return BudgetRepository::forCurrentDatabase().watchBudgets(parent);
}

LiveQuery<std::vector<Cheque>>* chequesStreamProvider(QObject* parent)
{
    return ChequeRepository::forCurrentDatabase().watchCheques(parent);
}

LiveQuery<std::vector<Loan>>* loansStreamProvider(QObject* parent)
{
    return LoanRepository::forCurrentDatabase().watchLoans(parent);
}

LiveQuery<std::vector<FixedAsset>>* fixedAssetsStreamProvider(QObject* parent)
{
    return FixedAssetRepository::forCurrentDatabase().watchAssets(parent);
}

LiveQuery<std::vector<BankAccount>>* bankAccountsStreamProvider(QObject* parent)
{
    return BankingRepository::forCurrentDatabase().watchAccounts(parent);
}

// The query is tied to the one accountId given; showing another account's movements takes another
// query.
LiveQuery<std::vector<BankMovementLine>>* bankTransactionsStreamProvider(qint64 accountId, QObject* parent)
{
    return BankingRepository::forCurrentDatabase().watchMovementLines(accountId, parent);
}

} // namespace brovan
