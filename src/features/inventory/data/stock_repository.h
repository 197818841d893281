#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// One line of a stock adjustment being prepared (by the entry form or the assistant).
struct AdjustmentItem {
    qint64 productId = 0;
    QString name;
    double currentQty = 0; // the product's stock when the line was made
    double qty = 0;
    QString type = QStringLiteral("increase"); // "increase" or "decrease"
    // Only shown (the line's name on a Bengali page); the lines keep `name`.
    QString nameBn;
    bool operator==(const AdjustmentItem&) const = default;
};

// Stock adjustments and the stock movement ledger of the local database. Recording an
// adjustment is one transaction: header, lines, each product's new stock (never below
// 0), one movement per line and the outbox row.
// Every movement, newest first, with the texts the movement list searches (product
// name and reference number, lower case), folded where the rows are read.
// The texts lie end to end in one string, so that a search reads memory in order
// rather than a string per row scattered over the heap.
struct FoldedMovements {
    std::vector<StockMovement> rows;
    QString folded; // every row's text, in row order
    std::vector<qsizetype> ends; // where each row's text ends in it

    // Appends a row with its text.
    void append(StockMovement m);
    QStringView text(size_t row) const
    {
        const qsizetype from = row ? ends[row - 1] : 0;
        return QStringView(folded).mid(from, ends[row] - from);
    }
};

class StockRepository {
public:
    explicit StockRepository(AppDatabase& db) : m_db(&db) { }
    static StockRepository forCurrentDatabase();

    // Stores the header and its lines (their adjustment id is replaced) and queues the
    // "StockAdjustment" CREATE. Gives the header's id. Fails, leaving nothing, when a
    // line's product does not exist.
    QCoro::Task<qint64> createAdjustmentWithItems(
        StockAdjustmentsCompanion header, std::vector<StockAdjustmentItemsCompanion> lines) const;
    static qint64 createAdjustmentWithItems(
        DbConnection& c, const StockAdjustmentsCompanion& header, const std::vector<StockAdjustmentItemsCompanion>& lines);

    // Every adjustment, newest first.
    LiveQuery<std::vector<StockAdjustment>>* watchAdjustments(QObject* parent) const;
    // The movements of one product, or of all products, newest first.
    LiveQuery<std::vector<StockMovement>>* watchMovements(std::optional<qint64> productId, QObject* parent) const;
    // Every movement with its searched texts, read and folded on the database's worker
    // so that a delivery of a long ledger costs the interface thread only the filter.
    LiveQuery<FoldedMovements>* watchFoldedMovements(QObject* parent) const;
    static FoldedMovements foldedMovements(DbConnection& c);

    // The reason word as the server knows it.
    static QString serverReason(const QString& reason);

private:
    AppDatabase* m_db;
};

// Records adjustments for the entry form and the assistant.
class StockService {
public:
    explicit StockService(StockRepository repo) : m_repo(repo) { }
    // Numbers the adjustment ("ADJ"), turns the items into lines in their order and
    // stores it; notes absent means none.
    QCoro::Task<void> createAdjustment(
        std::vector<AdjustmentItem> items, QString reason, std::optional<QString> notes = std::nullopt) const;

private:
    StockRepository m_repo;
};

} // namespace brovan
