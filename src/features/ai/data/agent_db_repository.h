#pragma once

#include "features/ai/domain/agent_rules.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;

// A row found by a spoken name: one row, several that fit equally, or none.
template <class Row> struct AgentMatch {
    std::optional<Row> item;
    std::vector<Row> candidates;
    bool isAmbiguous() const { return !item && candidates.size() > 1; }
};

// Names matched the assistant's way: lower-cased in full Unicode (SQLite folds ASCII
// only), the whole query first, then by word tokens of at least two UTF-16 units.
namespace AgentNames {
QStringList tokens(const QString& normalisedQuery);
// The forgiving match of the look-ups: the first row holding the whole query, else the
// best token score (the first row on a tie). Gives the row's index.
std::optional<size_t> bestMatch(const QString& query, const QStringList& labels);
// The strict match of the recorded actions: several rows that fit equally are named back.
// Gives the indexes of the rows found (one: found; several: ambiguous; none: none).
std::vector<size_t> resolve(const QString& query, const QStringList& labels);
} // namespace AgentNames

// The voice agent's tools over the local database: six look-ups and four recorded
// actions. Each answers with one sentence in the current language (numbers as plain
// whole digits) that is spoken, logged and handed back to the model. The actions write
// through the services the screens use, so each document is numbered, stored and queued
// for the server like any other. Database failures of the reads are not caught.
class AgentDbRepository {
public:
    explicit AgentDbRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<QString> getDailySalesSummary(QString period) const;
    QCoro::Task<QString> getProductStock(QString name) const;
    QCoro::Task<QString> getCustomerDue(QString name) const;
    QCoro::Task<QString> getTopCustomers() const;
    QCoro::Task<QString> getLowStock() const;
    QCoro::Task<QString> getProfitToday() const;

    QCoro::Task<QString> adjustStock(QString productName, QString direction, std::optional<QString> reason, double quantity) const;
    QCoro::Task<QString> createSale(
        std::vector<SaleLine> lines, std::optional<QString> customerName, bool isCash, std::optional<double> paidAmount) const;
    QCoro::Task<QString> postCustomerCollection(QString customerName, double amount) const;
    QCoro::Task<QString> postExpense(QString category, QString note, double amount) const;

    // The customer's due in taka: opening balance, plus live invoices, less what was paid
    // on those not yet on the server, less confirmed payments.
    QCoro::Task<double> customerDue(qint64 customerId) const;

    // Whole taka as plain digits ("1250", "-300"); any size, never an overflowed integer.
    static QString whole(double v);
    // An amount (to the paisa) or a quantity (decimals 3) as it is recorded ("1250", "12.5").
    static QString exact(double v, int decimals = 2);
    // The top debtors' statement: name and due of every customer row, in id order.
    static QString topCustomersSql();

private:
    AppDatabase* m_db;
};

} // namespace brovan
