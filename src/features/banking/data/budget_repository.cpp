/*
 * Stores budgets and their heads locally and queues each change for the server. A new budget is
 * queued as a create built from its stored row, while a new head is queued as an update of the
 * budget it belongs to. The member write functions pass a copy of the record to the static
 * overloads, which open the transaction.
 */
#include "features/banking/data/budget_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/local_row_queue.h"
#include "core/utils/business_day.h"

#include <QDate>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

BudgetRepository BudgetRepository::forCurrentDatabase()
{
    return BudgetRepository(databaseProvider());
}

LiveQuery<std::vector<Budget>>* BudgetRepository::watchBudgets(QObject* parent) const
{
    return m_db->watch(BudgetsTable(), u"ORDER BY fiscal_year DESC, id ASC"_s, {}, parent);
}

QCoro::Task<std::optional<Budget>> BudgetRepository::getBudget(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return c.selectOneOrNull(BudgetsTable(), u"WHERE id = ?"_s, {id}); });
}

QCoro::Task<std::vector<BudgetLine>> BudgetRepository::getLines(qint64 budgetId) const
{
    return m_db->run(
        [budgetId](DbConnection& c) { return c.select(BudgetLinesTable(), u"WHERE budget_id = ? ORDER BY id"_s, {budgetId}); });
}

QJsonObject BudgetRepository::budgetPayload(const Budget& row)
{
    QJsonObject p = serverIdPayload(row.remoteId);
    p.insert(u"name"_s, row.name);
    p.insert(u"fiscalYear"_s, row.fiscalYear);
    if (row.description)
        p.insert(u"description"_s, *row.description);
    p.insert(u"status"_s, row.status);
    return p;
}

QJsonObject BudgetRepository::budgetLinesPayload(DbConnection& c, qint64 budgetId)
{
    const auto budget = c.selectOneOrNull(BudgetsTable(), u"WHERE id = ?"_s, {budgetId});
    // If the budget row is not found, the lines take the current business year and the payload has
    // no server id.
    const qint64 year = budget ? budget->fiscalYear : BusinessDay::today().year();
    QJsonArray lines;
    // Each head is sent with month 1 and its budget's year, whatever the day of entry. The account
    // id travels as text, so account 0 becomes "0".
    for (const BudgetLine& l : c.select(BudgetLinesTable(), u"WHERE budget_id = ? ORDER BY id"_s, {budgetId}))
        lines.append(QJsonObject{{u"accountId"_s, QString::number(l.accountId)}, {u"accountName"_s, l.accountName},
            {u"month"_s, 1}, {u"year"_s, year}, {u"budgetedAmount"_s, l.budgetedAmount}});
    QJsonObject p = budget ? serverIdPayload(budget->remoteId) : QJsonObject();
    p.insert(u"lines"_s, lines);
    return p;
}

qint64 BudgetRepository::createBudget(DbConnection& c, const BudgetsCompanion& record)
{
    return c.transaction(
        [&](DbConnection& t) { return insertAndQueueCreate<BudgetsTable>(t, record, u"Budget"_s, budgetPayload); });
}

QCoro::Task<qint64> BudgetRepository::createBudget(BudgetsCompanion record) const
{
    return m_db->run([record](DbConnection& c) { return createBudget(c, record); });
}

qint64 BudgetRepository::addLine(DbConnection& c, const BudgetLinesCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        // The insert has to come before the payload is built, since budgetLinesPayload reads the
        // heads from the table. Adding a third head thus queues all three, the new one last.
        const qint64 id = t.insert(record);
        // The budget id is taken from the stored row, and the update is queued under it, not under
        // the head's own id, which is what the caller gets back.
        const BudgetLine line = t.selectOne(BudgetLinesTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueUpdate(t, u"Budget"_s, line.budgetId, budgetLinesPayload(t, line.budgetId));
        return id;
    });
}

QCoro::Task<qint64> BudgetRepository::addLine(BudgetLinesCompanion record) const
{
    return m_db->run([record](DbConnection& c) { return addLine(c, record); });
}

} // namespace brovan
