#include "features/accounting/providers/expense_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::ExpenseProviders {

namespace {
const QString kExpenses = u"expenses"_s;
const QString kCategories = u"expenseCategories"_s;
const QString kPaymentAccounts = u"expensePaymentAccounts"_s;
} // namespace

ExpenseRepository expenseRepositoryProvider()
{
    return ExpenseRepository(databaseProvider());
}

LiveQuery<std::vector<Expense>>* expensesStreamProvider()
{
    return sharedQuery(databaseProvider(), kExpenses,
        [](QObject* parent) { return expenseRepositoryProvider().watchExpenses(parent); });
}

LiveQuery<std::vector<Account>>* expenseCategoriesProvider()
{
    return sharedQuery(databaseProvider(), kCategories,
        [](QObject* parent) { return expenseRepositoryProvider().watchExpenseCategories(parent); });
}

LiveQuery<std::vector<Account>>* expensePaymentAccountsProvider()
{
    return sharedQuery(databaseProvider(), kPaymentAccounts,
        [](QObject* parent) { return expenseRepositoryProvider().watchPaymentAccounts(parent); });
}

ExpenseSummary expenseSummaryProvider()
{
    auto* live = expensesStreamProvider();
    if (!live->isReady())
        return {};
    return ExpenseRepository::summarize(live->value(), Platform::clock().now());
}

void invalidateExpensesStream()
{
    refreshSharedQuery(databaseProvider(), kExpenses);
    refreshSharedQuery(databaseProvider(), kCategories);
    refreshSharedQuery(databaseProvider(), kPaymentAccounts);
}

} // namespace brovan::ExpenseProviders
