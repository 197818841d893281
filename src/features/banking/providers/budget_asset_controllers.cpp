#include "features/banking/providers/budget_asset_controllers.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/accounting/domain/line_sums.h"
#include "features/banking/providers/banking_provider.h"
#include "core/utils/business_day.h"
#include "platform/platform.h"

#include <QDate>
#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// --- budgets ---

namespace {
QVariantMap budgetRow(const Budget& b)
{
    return {{u"id"_s, b.id}, {u"name"_s, b.name}, {u"fiscalYear"_s, b.fiscalYear},
        {u"yearLine"_s, Localization::instance().t(u"ui_banking.fiscal_year_line"_s, {{u"fiscalYear"_s, Fmt::localiseDigits(QString::number(b.fiscalYear))}})}};
}
} // namespace

BudgetController::BudgetController(QObject* parent) : LiveListController(parent), m_thisYear(BusinessDay::today().year())
{
    m_live = budgetsStreamProvider(this);
    follow(m_live, budgetRow);
    // The selected budget may have come or gone with the new rows.
    connect(m_live, &LiveQueryBase::changed, this, &BudgetController::selectionChanged);
    // The selection is a local id, which names another budget (or none) in another
    // company's file, or in this one emptied and pulled again: it goes with its heads, so
    // no head is added to (nor sent to the server under) whatever budget carries that id.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { select(0); });
}

QVariantList BudgetController::fiscalYearsAround(int year)
{
    QVariantList out;
    for (int y = year - 1; y <= year + 2; ++y)
        out.append(y);
    return out;
}

QVariantMap BudgetController::selected() const
{
    for (const Budget& b : m_live->value())
        if (b.id == m_selectedId)
            return {{u"id"_s, b.id}, {u"name"_s, b.name}, {u"fiscalYear"_s, b.fiscalYear}};
    return {};
}

void BudgetController::select(qint64 id)
{
    if (!assignIfChanged(m_selectedId, id))
        return;
    emit selectionChanged();
    reloadLines();
}

void BudgetController::reloadLines()
{
    reloadLinesAsync();
}

QCoro::Task<void> BudgetController::reloadLinesAsync()
{
    const qint64 id = m_selectedId;
    m_lines.clear();
    m_linesTotal = 0;
    std::vector<BudgetLine> lines;
    // A later selection's read wins over this one; no budget selected has no lines.
    co_await runLoad(this, &m_linesLoad,
        {.fetch = [id, &lines]() -> QCoro::Task<> {
            if (id > 0)
                lines = co_await BankingService::forCurrentDatabase().budgets().getLines(id);
        },
            // Lines read from a file that was put away meanwhile (another company's, a
            // reset) are that file's: the budget shows none (the list was emptied above).
            .store = [this, &lines](bool ok) {
                if (!ok)
                    return;
                for (const BudgetLine& l : lines) {
                    m_lines.append(QVariantMap{{u"id"_s, l.id}, {u"name"_s, l.accountName}, {u"amount"_s, l.budgetedAmount}});
                    m_linesTotal += l.budgetedAmount;
                }
            },
            // The lines' failure is told as a notice once the emptied list is shown, once
            // per run: a switch of language while it stands tells it no more.
            .changed = [this] {
                emit linesChanged();
                if (!m_linesLoad.loading && !m_linesLoad.error.isEmpty() && m_linesToldRun != m_linesLoad.run) {
                    m_linesToldRun = m_linesLoad.run;
                    showError(m_linesLoad.error);
                }
            }});
}

void BudgetController::createBudget(const QString& name, int fiscalYear)
{
    createBudgetAsync(name, fiscalYear);
}

QCoro::Task<bool> BudgetController::createBudgetAsync(QString name, int fiscalYear)
{
    const QString trimmed = name.trimmed();
    if (busy() || trimmed.isEmpty())
        co_return false;
    qint64 id = 0;
    co_return co_await runWrite(
        [&id, fiscalYear, trimmed]() -> QCoro::Task<> {
            id = co_await BankingService::forCurrentDatabase().createBudget(fiscalYear, trimmed);
        },
        {.failureKey = u"auto.save_failed"_s, .done = [this, &id] {
            emit budgetCreated(id);
            emit saved(QVariant(id));
        }});
}

void BudgetController::addLine(const QString& headName, const QString& amountText)
{
    addLineAsync(headName, amountText);
}

QCoro::Task<bool> BudgetController::addLineAsync(QString headName, QString amountText)
{
    const QString trimmed = headName.trimmed();
    const qint64 budgetId = m_selectedId;
    if (busy() || trimmed.isEmpty() || budgetId <= 0)
        co_return false;
    // An empty allocation is 0; a text that is no number (12,500) is refused, never 0.
    const std::optional<double> amount =
        typedOrShown(amountText.trimmed(), NumberRule::Signed, t(u"ui_banking.allocated_amount"_s), 0.0);
    if (!amount)
        co_return false;
    qint64 id = 0;
    co_return co_await runWrite(
        [&id, trimmed, budgetId, value = *amount]() -> QCoro::Task<> {
            id = co_await BankingService::forCurrentDatabase().addBudgetLine(trimmed, budgetId, value);
        },
        {.failureKey = u"auto.save_failed"_s, .done = [this, &id] {
            emit lineAdded(id);
            reloadLines();
        }});
}

// --- fixed assets ---

FixedAssetsController::FixedAssetsController(QObject* parent) : LiveListController(parent)
{
    m_live = fixedAssetsStreamProvider(this);
    follow(m_live, [this](const FixedAsset& a) { return rowOf(a); });
    // The shop's month turns while the screen may stay open: at each of its midnights the
    // month is read again.
    m_dayTurn.setSingleShot(true);
    connect(&m_dayTurn, &QTimer::timeout, this, &FixedAssetsController::followMonth);
    followMonth();
}

void FixedAssetsController::followMonth()
{
    const QDateTime now = Platform::clock().now();
    const QString period = BankingService::periodOf(now);
    if (period != m_period || !m_charged) {
        m_period = period;
        // The assets charged in this month shape each row's run button.
        delete m_charged;
        m_charged = BankingService::forCurrentDatabase().assets().watchChargedIn(m_period, this);
        connect(m_charged, &LiveQueryBase::changed, this, &FixedAssetsController::rowsChanged);
        connect(m_charged, &LiveQueryBase::errorChanged, this, &FixedAssetsController::rowsChanged);
        emit rowsChanged();
    }
    // At least a second apart: a clock held still at midnight asks no faster than that.
    const qint64 untilMidnight = now.msecsTo(BusinessDay::endOf(BusinessDay::dayOf(now)));
    m_dayTurn.start(int(std::clamp<qint64>(untilMidnight, 1000, 86400000)));
}

double FixedAssetsController::totalCost() const
{
    return sumOf(m_live->value(), &FixedAsset::purchaseCost);
}

double FixedAssetsController::totalDepreciation() const
{
    return sumOf(m_live->value(), &FixedAsset::accumulatedDepreciation);
}

QVariantList FixedAssetsController::categories() const
{
    static const std::pair<const char16_t*, const char16_t*> all[] = {{u"equipment", u"auto.equipment"},
        {u"furniture", u"auto.furniture"}, {u"vehicle", u"auto.vehicle"}, {u"building", u"auto.the_building"},
        {u"computer", u"auto.computer_it_1"}, {u"other", u"auto.other"}};
    QVariantList out;
    for (const auto& [value, key] : all)
        out.append(QVariantMap{{u"value"_s, QString::fromUtf16(value)}, {u"label"_s, t(QString::fromUtf16(key))}});
    return out;
}

QVariantMap FixedAssetsController::rowOf(const FixedAsset& a) const
{
    const double book = a.purchaseCost - a.accumulatedDepreciation;
    const double monthly = a.usefulLifeMonths >= 1 ? (a.purchaseCost - a.residualValue) / double(a.usefulLifeMonths) : 0;
    const auto& charged = m_charged->value();
    const bool chargedNow = std::find(charged.begin(), charged.end(), a.id) != charged.end();
    // To the paisa: after the last charge the cost less the depreciation can read a hair
    // above the residual in binary (45,000.45 less the 40,000.299999999996 stored for
    // 40,000.30 is 5,000.1500000000015), which kept offering a run that charges nothing.
    const bool leftToCharge = Rounding::halfUp(book, 2) > Rounding::halfUp(a.residualValue, 2);
    return {{u"id"_s, a.id}, {u"name"_s, a.name}, {u"code"_s, a.assetCode}, {u"category"_s, a.assetCategory},
        {u"disposed"_s, a.status == u"disposed"_s}, {u"cost"_s, a.purchaseCost}, {u"depreciation"_s, a.accumulatedDepreciation},
        {u"bookValue"_s, book}, {u"monthly"_s, monthly}, {u"chargedThisMonth"_s, chargedNow},
        {u"canRun"_s, leftToCharge && !chargedNow}};
}

void FixedAssetsController::setRunning(qint64 id)
{
    m_runningId = id;
    emit runningChanged();
}

void FixedAssetsController::runDepreciation(qint64 id)
{
    runDepreciationAsync(id);
}

QCoro::Task<bool> FixedAssetsController::runDepreciationAsync(qint64 id)
{
    if (busy() || m_runningId != 0)
        co_return false;
    QPointer guard{this};
    // The file the run is made in: one that ends after that file was put away (another
    // company's, a reset) was that file's run, and is not told on the file open now.
    const ScopeTicket scope;
    setBusy(true);
    setRunning(id);
    std::optional<QString> failure;
    DepreciationRun result = DepreciationRun::NothingToCharge;
    try {
        result = co_await BankingService::forCurrentDatabase().runDepreciation(id);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (!guard)
        co_return !failure && result == DepreciationRun::Charged;
    setBusy(false);
    setRunning(0);
    if (!scope.holdsScope())
        co_return false;
    if (failure) {
        showError(t(u"fixed_assets.run_failed"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    if (result == DepreciationRun::AlreadyCharged)
        showError(t(u"fixed_assets.already_charged"_s));
    co_return result == DepreciationRun::Charged;
}

void FixedAssetsController::showHistory(qint64 id)
{
    showHistoryAsync(id);
}

QCoro::Task<bool> FixedAssetsController::showHistoryAsync(qint64 id)
{
    QString name;
    for (const FixedAsset& a : m_live->value())
        if (a.id == id)
            name = a.name;
    // The history of the file it is read from: read from one put away meanwhile (another
    // company's, a reset), it is that file's asset's, and no sheet opens on this one.
    const ScopeTicket scope(this);
    std::vector<AssetDepreciation> rows;
    std::optional<QString> failure;
    try {
        rows = co_await BankingService::forCurrentDatabase().assets().getDepreciations(id);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (!scope.holdsScope())
        co_return false;
    if (failure) {
        showError(t(u"fixed_assets.history_failed"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    m_historyName = name;
    m_historyRows.clear();
    for (const AssetDepreciation& d : rows)
        m_historyRows.append(QVariantMap{{u"period"_s, Fmt::localiseDigits(d.period)},
            {u"amount"_s, d.depreciationAmount}, {u"bookValueAfter"_s, d.bookValueAfter}});
    emit historyChanged();
    emit historyReady();
    co_return true;
}

void FixedAssetsController::createAsset(const QString& name, const QString& category, const QString& costText,
    const QString& residualText, const QString& lifeText, const QDateTime& purchaseDate)
{
    createAssetAsync(name, category, costText, residualText, lifeText, purchaseDate);
}

QCoro::Task<bool> FixedAssetsController::createAssetAsync(QString name, QString category, QString costText,
    QString residualText, QString lifeText, QDateTime purchaseDate)
{
    if (busy())
        co_return false;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        showError(t(u"fixed_assets.enter_name"_s));
        co_return false;
    }
    const std::optional<double> cost = typedOrShown(costText.trimmed(), NumberRule::Positive, t(u"ui_banking.purchase_cost"_s));
    if (!cost)
        co_return false;
    // An empty life is the usual 60 months; a text that is no whole number is refused.
    const TypedNumber life = checkTypedNumber(lifeText.trimmed(), NumberRule::Signed, 60.0);
    if (!life.ok() || *life.value != std::floor(*life.value)) {
        showError(life.ok() ? t(u"fixed_assets.life_whole_months"_s) : life.error(t(u"ui_banking.useful_life"_s)));
        co_return false;
    }
    if (*life.value <= 0 || *life.value > 1200) {
        showError(t(u"auto.useful_life_must_be_positive"_s));
        co_return false;
    }
    const std::optional<double> residual =
        typedOrShown(residualText.trimmed(), NumberRule::NonNegative, t(u"ui_banking.residual_value"_s), 0.0);
    if (!residual)
        co_return false;
    qint64 id = 0;
    co_return co_await runWrite(
        [&id, category, trimmed, purchaseDate, months = int(*life.value), cost = *cost,
            residual = *residual]() -> QCoro::Task<> {
            id = co_await BankingService::forCurrentDatabase().createAsset(
                category, trimmed, purchaseDate, months, cost, residual);
        },
        {.failureKey = u"auto.save_failed"_s, .done = [this, &id] { emit saved(QVariant(id)); }});
}

} // namespace brovan
