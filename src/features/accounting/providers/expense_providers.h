#pragma once

#include "features/accounting/data/expense_repository.h"

namespace brovan {

// The expenses of the process-wide database. Each stream is one live query shared by
// every reader for the life of that database; a retry runs it again (invalidate…).
namespace ExpenseProviders {

ExpenseRepository expenseRepositoryProvider();
LiveQuery<std::vector<Expense>>* expensesStreamProvider();
// Expense accounts that may be charged, and the cash and bank accounts that may pay
// (1110, 1120, 1130): active and known to the server. The banking transfers list their
// accounts through the second one.
LiveQuery<std::vector<Account>>* expenseCategoriesProvider();
LiveQuery<std::vector<Account>>* expensePaymentAccountsProvider();
// Today's and this month's figures over the current list (empty while it has none).
ExpenseSummary expenseSummaryProvider();
void invalidateExpensesStream();

} // namespace ExpenseProviders

} // namespace brovan
