#pragma once

#include <QCoroTask>

#include "core/database/live_list_model.h"
#include "core/ui/form_controller.h"
#include "features/inventory/data/stock_repository.h"

#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;

// The translation of a word's label key from the table, or the word itself when the
// table has none (a word recorded elsewhere is shown as it was stored).
QString stockWordLabel(const QHash<QString, QString>& keys, const QString& word);

// The adjustment service of the current database (the entry form and the assistant).
StockService stockServiceProvider();
// The stock movements of one product, or of all products, newest first, owned by parent.
LiveQuery<std::vector<StockMovement>>* stockMovementsStreamProvider(std::optional<qint64> productId, QObject* parent);

// The lines of the adjustment being prepared. They outlive the entry screen (reopened,
// it shows them again) but not their database: lines name local product ids, so they
// are emptied when the database is replaced, another company's file is chosen, or the
// database is reset.
class StockAdjustmentNotifier : public QObject {
    Q_OBJECT
public:
    static StockAdjustmentNotifier& instance();

    const std::vector<AdjustmentItem>& items();
    // One line per product, appended with the product's stock at this moment.
    void addProduct(qint64 productId, const QString& name, double currentStock, const QString& nameBn = {});
    void removeProduct(qint64 productId);
    void updateItem(qint64 productId, std::optional<double> qty, std::optional<QString> type);
    void clear();

signals:
    void changed();

private:
    StockAdjustmentNotifier() = default;
    // Empties the lines when they belong to another database or scope than the current.
    void follow();
    std::vector<AdjustmentItem> m_items;
    QPointer<AppDatabase> m_db;
    QString m_scope;
};

// The adjustment entry screen: the kept lines, the reason, and the save with its
// checks (no line, no quantity, a decrease beyond the stock asked about first).
class CreateStockAdjustmentController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY reasonChanged)
    Q_PROPERTY(QVariantList reasons READ reasons CONSTANT)
public:
    explicit CreateStockAdjustmentController(QObject* parent = nullptr);

    QVariantList lines() const;
    QString reason() const { return m_reason; }
    void setReason(const QString& r);
    static QVariantList reasons();

    // A product as the picker gives it (its fields by name).
    Q_INVOKABLE void addProduct(const QVariantMap& product);
    Q_INVOKABLE void removeProduct(qint64 productId);
    // The quantity as typed: text that is no number counts as 0.
    Q_INVOKABLE void setQuantity(qint64 productId, const QString& text);
    Q_INVOKABLE void setType(qint64 productId, const QString& type);
    // The checks before saving: {"state": "empty" | "noQuantity" | "confirm" | "ready"},
    // with "name", "qty", "stock" and "count" of the decreases beyond stock for
    // "confirm". "empty" and "noQuantity" are shown as notices here.
    Q_INVOKABLE QVariantMap check();
    // Saves the lines with a quantity above 0 (after check() and any confirmation).
    Q_INVOKABLE void submit(const QString& notes);
    QCoro::Task<bool> submitAsync(QString notes);

signals:
    void linesChanged();
    void reasonChanged();

private:
    QString m_reason = QStringLiteral("correction");
};

// The adjustment list, newest first.
class StockAdjustmentListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveListModel* model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(bool canAdjust READ canAdjust NOTIFY accessChanged)
public:
    explicit StockAdjustmentListController(QObject* parent = nullptr);
    LiveListModel* model() { return &m_model; }
    bool loading() const;
    QString loadError() const;
    bool canAdjust() const;
    Q_INVOKABLE static QString reasonLabel(const QString& reason);
    Q_INVOKABLE static QString dateText(const QVariant& date);

signals:
    void stateChanged();
    void accessChanged();

private:
    LiveQuery<std::vector<StockAdjustment>>* m_live = nullptr;
    LiveListModel m_model;
};

// The movement list of every product with its filter. The texts searched are folded
// on the database's worker with each delivery, so the interface thread only filters,
// and a keystroke only scans them.
class StockMovementListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int total READ total NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(QString query READ query NOTIFY rowsChanged)
public:
    explicit StockMovementListController(QObject* parent = nullptr);
    int count() const { return int(m_shown.size()); }
    int total() const { return int(m_data.rows.size()); }
    bool loading() const;
    QString loadError() const;
    QString query() const { return m_query; }

    Q_INVOKABLE void search(const QString& text);
    // One shown row: product, reference text, date text, signed quantity, look
    // ("up", "down", "adjust", "muted"), before and after.
    Q_INVOKABLE QVariantMap row(int index) const;

    // The look of a movement: its sign and colour name.
    static std::pair<QString, QString> look(const StockMovement& m);
    static QString referenceLabel(const QString& type);
    // False for a movement pulled from the server, which carries no stock before and
    // after it: the list shows "—" there instead of two zeros.
    static bool knowsStockFigures(const StockMovement& m);
    // Rows and their folded texts, and the filter over them (also for the benchmark):
    // setRows folds here, setFolded takes what the worker folded (a delivery).
    void setRows(std::vector<StockMovement> rows);
    void setFolded(FoldedMovements v);
    const std::vector<int>& shown() const { return m_shown; }

signals:
    void rowsChanged();

private:
    void refilter();
    LiveQuery<FoldedMovements>* m_live = nullptr;
    FoldedMovements m_data; // the rows and their searched texts, lower case
    std::vector<int> m_shown;
    QString m_query;
    QString m_lastNeedle;
};

} // namespace brovan
