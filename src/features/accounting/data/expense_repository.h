#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// One category's sum in an expense report.
struct ExpenseCategoryTotal {
    QString name;
    double amount = 0;
};

// The posted expenses of a day range: their sum, their number and the categories,
// largest first.
struct ExpenseReportResult {
    double total = 0;
    int count = 0;
    std::vector<ExpenseCategoryTotal> categories;
};

// Today's and this month's spending over the listed expenses, and how many there are.
struct ExpenseSummary {
    int count = 0;
    double month = 0;
    double today = 0;
};

// Expenses recorded on this device. Each one is its `expenses` row and a CREATE
// "Expense" in the outbox, written in one transaction: a row never stays without its
// outbox entry. The payload names the accounts' server ids; the push fills them in from
// the row's accounts when they were missing at queue time, and waits while an account
// has none (see expense_sync.h).
class ExpenseRepository {
public:
    explicit ExpenseRepository(AppDatabase& db) : m_db(&db) { }

    // Records an expense and gives its local id. The callers validate (an amount above
    // zero, both accounts): the form, the assistant and the receipt scanner alike.
    QCoro::Task<qint64> createExpense(Account category, QDateTime expenseDate, std::optional<QString> note,
        Account payment, double amount, std::optional<QString> payee = std::nullopt) const;
    // Removes the row of that local id. One that reached the server queues a DELETE; one
    // that never did withdraws its unsent CREATE, so the server never records it.
    QCoro::Task<void> deleteExpense(Expense expense) const;
    // Every expense, latest date first, then newest local id.
    LiveQuery<std::vector<Expense>>* watchExpenses(QObject* parent) const;
    // Posted expenses from the start of `from`'s day to the end of `to`'s (local time).
    QCoro::Task<ExpenseReportResult> getExpenseReport(QDateTime from, QDateTime to) const;

    // Accounts the pickers offer: active, known to the server, by code.
    LiveQuery<std::vector<Account>>* watchExpenseCategories(QObject* parent) const;
    LiveQuery<std::vector<Account>>* watchPaymentAccounts(QObject* parent) const;

    // On the worker, inside the caller's transaction.
    static qint64 writeExpense(DbConnection& c, const Account& category, const QDateTime& expenseDate,
        const std::optional<QString>& note, const Account& payment, double amount, const std::optional<QString>& payee);
    static void removeExpense(DbConnection& c, qint64 id);
    static ExpenseReportResult report(DbConnection& c, const QDateTime& from, const QDateTime& to);

    // The outbox payload: the accounts' server ids (null when one has none yet), the
    // amount as given, the calendar date, and the note and payee only when not empty.
    static QJsonObject payload(const Account& category, const QDateTime& expenseDate, const std::optional<QString>& note,
        const Account& payment, double amount, const std::optional<QString>& payee);
    // All statuses count; rows dated after now too.
    static ExpenseSummary summarize(const std::vector<Expense>& rows, const QDateTime& now);

private:
    AppDatabase* m_db;
};

} // namespace brovan
