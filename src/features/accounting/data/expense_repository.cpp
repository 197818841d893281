/*
 * Records expenses locally, queues them for the server, and reads the rows back as reports,
 * summaries and live lists. A write stores the row first, then queues a CREATE built from the same
 * arguments under the row's new local id; a removal settles the queue before it deletes the row.
 * The static functions do the work on a connection, and the task-returning members hand them to
 * the database with copied arguments. Dates are stored as day starts, which the report and the
 * summary compare with day bounds.
 */
#include "features/accounting/data/expense_repository.h"

#include "core/database/app_database.h"
#include "core/database/stored_text.h"
#include "core/l10n/localization.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/calendar_days.h"

#include <QJsonValue>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kExpenseType = u"Expense"_s;

// An empty server id counts as none and becomes JSON null, a gap the push resolver fills from the
// accounts table.
QJsonValue serverIdOf(const Account& a)
{
    return a.remoteId && !a.remoteId->isEmpty() ? QJsonValue(*a.remoteId) : QJsonValue(QJsonValue::Null);
}

QDateTime startOfDay(const QDateTime& t)
{
    return startOfBusinessDay(t);
}

} // namespace

QJsonObject ExpenseRepository::payload(const Account& category, const QDateTime& expenseDate,
    const std::optional<QString>& note, const Account& payment, double amount, const std::optional<QString>& payee)
{
    QJsonObject p;
    p.insert(u"categoryAccountId"_s, serverIdOf(category));
    p.insert(u"paymentAccountId"_s, serverIdOf(payment));
    p.insert(u"amount"_s, amount);
    // Sent as a bare business day such as 2024-03-05, taken from the same instant as the row's
    // stored date, so both name one day.
    p.insert(u"expenseDate"_s, BusinessDay::dayOf(expenseDate).toString(u"yyyy-MM-dd"_s));
    if (note && !note->isEmpty())
        p.insert(u"note"_s, *note);
    if (payee && !payee->isEmpty())
        p.insert(u"payee"_s, *payee);
    return p;
}

qint64 ExpenseRepository::writeExpense(DbConnection& c, const Account& category, const QDateTime& expenseDate,
    const std::optional<QString>& note, const Account& payment, double amount, const std::optional<QString>& payee)
{
    return c.transaction([&](DbConnection& tx) {
        ExpensesCompanion rest;
        rest.categoryName = category.name;
        rest.paymentName = payment.name;
        rest.amount = amount;
        // Kept as the start of its business day, as a day from the server is kept: a day
        // picked on the calendar arrives as the machine's midnight, which on a machine
        // east of the company's zone lies before that day begins and would leave the row
        // out of its own day's report.
        rest.expenseDate = startOfDay(expenseDate);
        rest.note = storedText(note);
        rest.payee = storedText(payee);
        // The insert must come first: its local id ties the queue entry to the row, and at push
        // time that id leads back to the row's accounts.
        const qint64 id = tx.insert(ExpensesCompanion::insert(category.id, payment.id, rest));
        SyncHelpers::enqueueCreate(tx, kExpenseType, id, payload(category, expenseDate, note, payment, amount, payee));
        return id;
    });
}

void ExpenseRepository::removeExpense(DbConnection& c, qint64 id)
{
    c.transaction([&](DbConnection& tx) {
        // A false result leaves the row in place. Queue change and row deletion share one
        // transaction, so neither stands without the other.
        if (!queueDelete<ExpensesTable>(tx, kExpenseType, id))
            return;
        tx.execute(u"DELETE FROM expenses WHERE id = ?"_s, {id});
    });
}

ExpenseReportResult ExpenseRepository::report(DbConnection& c, const QDateTime& from, const QDateTime& to)
{
    const qint64 start = startOfDay(from).toSecsSinceEpoch();
    const qint64 end = startOfNextLocalDay(to).toSecsSinceEpoch(); // a changed clock's day is not 86,400 s
    // The end is exclusive: an expense stamped exactly at the start of the day after `to` belongs
    // to the next range and is not counted twice by adjoining reports.
    const auto rows = c.select(
        ExpensesTable(), u"WHERE expense_date >= ? AND expense_date < ? AND status = 'posted'"_s, {start, end});
    ExpenseReportResult out;
    std::vector<ExpenseCategoryTotal> sums; // first-insertion order before the sort
    const QString others = Localization::instance().t(u"auto.others"_s);
    for (const Expense& e : rows) {
        // Grouping is by the stored name, not the account id, so unnamed rows join any category
        // that bears the translated label.
        const QString key = e.categoryName.isEmpty() ? others : e.categoryName;
        // Rent 500, Tea 200, Rent 100 gives Rent 600 and Tea 200, with a total of 800 and a count
        // of 3.
        auto it = std::find_if(sums.begin(), sums.end(), [&](const ExpenseCategoryTotal& s) { return s.name == key; });
        if (it == sums.end())
            sums.push_back({key, e.amount});
        else
            it->amount += e.amount;
        out.total += e.amount;
    }
    std::stable_sort(sums.begin(), sums.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
    out.count = int(rows.size());
    out.categories = std::move(sums);
    return out;
}

ExpenseSummary ExpenseRepository::summarize(const std::vector<Expense>& rows, const QDateTime& now)
{
    const QDate today = BusinessDay::dayOf(now);
    const QDateTime todayStart = BusinessDay::startOf(today);
    const QDateTime monthStart = BusinessDay::startOf(QDate(today.year(), today.month(), 1));
    ExpenseSummary s;
    s.count = int(rows.size());
    for (const Expense& e : rows) {
        // The two tests are independent, so today's spending is also in the month: on 15 March,
        // 300 from the 3rd and 200 from the 15th give month 500, today 200.
        if (e.expenseDate >= monthStart)
            s.month += e.amount;
        if (e.expenseDate >= todayStart)
            s.today += e.amount;
    }
    return s;
}

QCoro::Task<qint64> ExpenseRepository::createExpense(Account category, QDateTime expenseDate,
    std::optional<QString> note, Account payment, double amount, std::optional<QString> payee) const
{
    // Captured by value because this function returns the task without awaiting it; references to
    // its parameters would dangle once it returned.
    return m_db->transaction([=](DbConnection& c) {
        return writeExpense(c, category, expenseDate, note, payment, amount, payee);
    });
}

QCoro::Task<void> ExpenseRepository::deleteExpense(Expense expense) const
{
    const qint64 id = expense.id;
    return m_db->transaction([id](DbConnection& c) { removeExpense(c, id); });
}

LiveQuery<std::vector<Expense>>* ExpenseRepository::watchExpenses(QObject* parent) const
{
    return m_db->watch(ExpensesTable(), u"ORDER BY expense_date DESC, id DESC"_s, {}, parent);
}

QCoro::Task<ExpenseReportResult> ExpenseRepository::getExpenseReport(QDateTime from, QDateTime to) const
{
    return m_db->run([from, to](DbConnection& c) { return report(c, from, to); });
}

LiveQuery<std::vector<Account>>* ExpenseRepository::watchExpenseCategories(QObject* parent) const
{
    // The empty-id test matches serverIdOf, so a category offered here has an id to put in the
    // payload.
    return m_db->watch(AccountsTable(),
        u"WHERE account_type = 'expense' AND is_active = 1 AND remote_id IS NOT NULL AND remote_id <> '' ORDER BY code"_s,
        {}, parent);
}

LiveQuery<std::vector<Account>>* ExpenseRepository::watchPaymentAccounts(QObject* parent) const
{
    // The choice rests on these fixed codes alone; a payment account under another code is not
    // listed.
    return m_db->watch(AccountsTable(),
        u"WHERE code IN ('1110', '1120', '1130') AND is_active = 1 AND remote_id IS NOT NULL AND remote_id <> '' "
        u"ORDER BY code"_s,
        {}, parent);
}

} // namespace brovan
