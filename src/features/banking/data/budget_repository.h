#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// Budgets of a fiscal year and their heads (free text, account 0). Each write and its
// outbox row are one transaction. Every added head re-sends all heads of its budget as
// an UPDATE under the budget's local id: the push waits for the budget's CREATE and
// takes its server id then, so heads added offline are not lost.
class BudgetRepository {
public:
    explicit BudgetRepository(AppDatabase& db) : m_db(&db) { }
    static BudgetRepository forCurrentDatabase();

    // Newest fiscal year first.
    LiveQuery<std::vector<Budget>>* watchBudgets(QObject* parent) const;
    QCoro::Task<std::optional<Budget>> getBudget(qint64 id) const;
    // One read, in the order the heads were stored.
    QCoro::Task<std::vector<BudgetLine>> getLines(qint64 budgetId) const;

    QCoro::Task<qint64> createBudget(BudgetsCompanion record) const;
    static qint64 createBudget(DbConnection& c, const BudgetsCompanion& record);
    // The new head's id.
    QCoro::Task<qint64> addLine(BudgetLinesCompanion record) const;
    static qint64 addLine(DbConnection& c, const BudgetLinesCompanion& record);

    static QJsonObject budgetPayload(const Budget& row);
    static QJsonObject budgetLinesPayload(DbConnection& c, qint64 budgetId);

private:
    AppDatabase* m_db;
};

} // namespace brovan
