#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"
#include "core/ui/live_list_controller.h"
#include "core/ui/load_slot.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>

namespace brovan {

// The budget list beside the selected budget's heads, and the two dialogs' writes. The
// heads are read once per selection and after each added head (not live); another
// company's file (a switch, a reset) leaves none selected. One write at a time; a failure
// is shown and the dialog stays open.
// Its rows (row(int)): id, name, yearLine.
class BudgetController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(bool linesLoading READ linesLoading NOTIFY linesChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(double linesTotal READ linesTotal NOTIFY linesChanged)
    Q_PROPERTY(QVariantList fiscalYears READ fiscalYears CONSTANT)
    Q_PROPERTY(int presetYear READ presetYear CONSTANT)
public:
    explicit BudgetController(QObject* parent = nullptr);
    qint64 selectedId() const { return m_selectedId; }
    void select(qint64 id);
    // The selected budget while it is in the list (id, name, fiscalYear), else empty.
    QVariantMap selected() const;
    bool linesLoading() const { return m_linesLoad.loading; }
    QVariantList lines() const { return m_lines; }
    double linesTotal() const { return m_linesTotal; }
    QVariantList fiscalYears() const { return fiscalYearsAround(m_thisYear); }
    int presetYear() const { return m_thisYear; }
    // From last year to two years ahead.
    static QVariantList fiscalYearsAround(int year);

    Q_INVOKABLE void createBudget(const QString& name, int fiscalYear);
    QCoro::Task<bool> createBudgetAsync(QString name, int fiscalYear);
    Q_INVOKABLE void addLine(const QString& headName, const QString& amountText);
    QCoro::Task<bool> addLineAsync(QString headName, QString amountText);
    Q_INVOKABLE void reloadLines();
    QCoro::Task<void> reloadLinesAsync();
    // For tests: the year the list is built around.
    void setThisYearForTests(int year) { m_thisYear = year; }

signals:
    void selectionChanged();
    void linesChanged();
    void budgetCreated(qint64 id);
    void lineAdded(qint64 id);

private:
    LiveQuery<std::vector<Budget>>* m_live = nullptr;
    qint64 m_selectedId = 0;
    qint64 m_shownId = 0;
    int m_thisYear = 0;
    LoadSlot m_linesLoad;
    int m_linesToldRun = 0; // the run of the lines whose failure was last told
    QVariantList m_lines;
    double m_linesTotal = 0;
};

// The asset register with its totals, each asset's monthly run and history, and the
// add sheet's write. One write at a time; a month already charged is refused (shown on
// the button) and every failure is shown.
class FixedAssetsController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double totalCost READ totalCost NOTIFY rowsChanged)
    Q_PROPERTY(double totalDepreciation READ totalDepreciation NOTIFY rowsChanged)
    Q_PROPERTY(double bookValue READ bookValue NOTIFY rowsChanged)
    Q_PROPERTY(qint64 runningId READ runningId NOTIFY runningChanged)
    Q_PROPERTY(QString historyName READ historyName NOTIFY historyChanged)
    Q_PROPERTY(QVariantList historyRows READ historyRows NOTIFY historyChanged)
public:
    explicit FixedAssetsController(QObject* parent = nullptr);
    double totalCost() const;
    double totalDepreciation() const;
    double bookValue() const { return totalCost() - totalDepreciation(); }
    qint64 runningId() const { return m_runningId; }
    QString historyName() const { return m_historyName; }
    QVariantList historyRows() const { return m_historyRows; }

    Q_INVOKABLE void runDepreciation(qint64 id);
    QCoro::Task<bool> runDepreciationAsync(qint64 id);
    // Reads the asset's history once; historyReady when read.
    Q_INVOKABLE void showHistory(qint64 id);
    QCoro::Task<bool> showHistoryAsync(qint64 id);
    Q_INVOKABLE void createAsset(const QString& name, const QString& category, const QString& costText,
        const QString& residualText, const QString& lifeText, const QDateTime& purchaseDate);
    QCoro::Task<bool> createAssetAsync(QString name, QString category, QString costText, QString residualText,
        QString lifeText, QDateTime purchaseDate);
    // {value, label} of the categories, in order.
    Q_INVOKABLE QVariantList categories() const;

signals:
    void runningChanged();
    void historyChanged();
    void historyReady();

private:
    void setRunning(qint64 id);
    // The shop's month now, and the assets charged in it; checked again at each of the
    // shop's midnights.
    void followMonth();
    // A row of the list: id, name, code, category, disposed, cost, depreciation,
    // bookValue, monthly, chargedThisMonth, canRun.
    QVariantMap rowOf(const FixedAsset& a) const;
    LiveQuery<std::vector<FixedAsset>>* m_live = nullptr;
    LiveQuery<std::vector<qint64>>* m_charged = nullptr;
    QString m_period;
    QTimer m_dayTurn;
    qint64 m_runningId = 0;
    QString m_historyName;
    QVariantList m_historyRows;
};

} // namespace brovan
