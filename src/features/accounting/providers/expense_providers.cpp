/*
 * Gives the expense screens their repository, three shared live queries and the day and month
 * totals. Each query is found by its string key, and the refresh uses the same keys, so a key has
 * to stay the same on both sides. The totals have no query of their own.
 */
#include "features/accounting/providers/expense_providers.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"
#include "features/sales/providers/shared_repository_watch.h"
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
    return sharedRepositoryWatch(kExpenses, &ExpenseRepository::watchExpenses);
}

LiveQuery<std::vector<Account>>* expenseCategoriesProvider()
{
    return sharedRepositoryWatch(kCategories, &ExpenseRepository::watchExpenseCategories);
}

LiveQuery<std::vector<Account>>* expensePaymentAccountsProvider()
{
    return sharedRepositoryWatch(kPaymentAccounts, &ExpenseRepository::watchPaymentAccounts);
}

ExpenseSummary expenseSummaryProvider()
{
    auto* live = expensesStreamProvider();
    if (!live->isReady())
        return {};
    // The clock is read at each call, so the same rows can give other totals once the day or month
    // turns.
    return ExpenseRepository::summarize(live->value(), Platform::clock().now());
}

void invalidateExpensesStream()
{
    // One call covers all three, so a retry from the expense list refreshes the account pickers
    // too.
    refreshSharedQuery(databaseProvider(), kExpenses);
    refreshSharedQuery(databaseProvider(), kCategories);
    refreshSharedQuery(databaseProvider(), kPaymentAccounts);
}

} // namespace brovan::ExpenseProviders
