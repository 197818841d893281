/*
 * Supplies the HR pay screens with server figures, live local lists and the writes that change
 * them. A cached server value is filled by a fetch lambda, which takes any argument from the
 * scoped key, awaits an API or repository call and flattens the answer into QVariant maps. Ledger
 * entries, advances and deposits come from shared live queries on the current database instead.
 * Payroll writes, wage accruals and withdrawals, and statutory deposits run through settledBy,
 * whose settle function invalidates the affected cached values after a success or a refusal and
 * rethrows a failure.
 */
#include "features/hr/providers/hr_pay_provider.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/database/shared_watch.h"
#include "core/network/money_write.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_reports_api.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/hr_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_pay_provider {

// The key after its scope.
QString payKeyPart(const QString& key)
{
    // Cuts at the first bar only, so a part may hold bars of its own: "<scope>|3|2025" gives
    // "3|2025". This relies on a scope without a bar; a key with no bar at all gives an empty
    // string.
    return key.section(u'|', 1);
}

std::vector<RemoteValueCache*>& payCaches()
{
    // Built on first use, so a cache can be registered whatever the order of static initialisation
    // across the program.
    static std::vector<RemoteValueCache*> all;
    return all;
}

// Makes a scoped cache and notes it in payCaches, where resetForTests finds it. Call it only from
// the initialiser of a function-local static, as the providers below do: a call per use would make
// a new, empty cache each time and let the list grow.
RemoteValueCache* payReleased(RemoteValueCache::Fetch fetch)
{
    RemoteValueCache* cache = HrOnlineProviders::scopedServerValues(std::move(fetch));
    payCaches().push_back(cache);
    return cache;
}

// The totals are taken over as given, not summed from the items. `local` is the caller's word on
// where the figures came from; nothing in the balances themselves tells it.
QVariantMap balancesVariant(const WageBalances& b, bool local)
{
    QVariantList items;
    for (const WageBalanceDto& w : b.items)
        items << QVariantMap{{u"employeeId"_s, w.employeeId}, {u"employeeNumber"_s, w.employeeNumber},
            {u"name"_s, w.name}, {u"payType"_s, w.payType}, {u"payRate"_s, w.payRate}, {u"balance"_s, w.balance}};
    return {{u"items"_s, items}, {u"totalOwed"_s, b.totalOwed}, {u"totalAdvance"_s, b.totalAdvance},
        {u"local"_s, local}};
}

} // namespace hr_pay_provider

using namespace hr_pay_provider;

namespace HrPayProviders {

QString key(const QString& part)
{
    return HrOnlineProviders::scopedKey(part);
}

RemoteValueCache& payrollPeriodsProvider()
{
    // The fetch lambdas capture nothing and take the key by value, so a suspended coroutine
    // depends only on its own frame. A capture would live in the lambda object, which the
    // coroutine does not keep alive.
    static RemoteValueCache* cache = payReleased([](QString) -> QCoro::Task<QVariant> {
        QVariantList out;
        for (const PayrollPeriodDto& p : co_await payrollApiProvider().listPeriods())
            out << p.toVariant();
        co_return out;
    });
    return *cache;
}

RemoteValueCache& payrollPeriodDetailProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        co_return (co_await payrollApiProvider().getPeriod(payKeyPart(k))).toVariant();
    });
    return *cache;
}

RemoteValueCache& wageBalancesProvider()
{
    static RemoteValueCache* cache = payReleased([](QString) -> QCoro::Task<QVariant> {
        // One repository, made before the first wait, serves both reads, so a company switch in
        // between does not move the fallback to another database.
        const HrWageRepository repo = hrWageRepositoryProvider();
        // Held in an optional because co_await is not allowed inside a catch handler: the handler
        // only swallows the failure and the fallback is awaited after it. Any exception leads
        // there, a refusal as much as a lost connection; a failure of the local read does leave
        // the fetch.
        std::optional<WageBalances> server;
        try {
            server = co_await repo.fetchBalances();
        } catch (...) {
        }
        if (server)
            co_return balancesVariant(*server, false);
        co_return balancesVariant(co_await repo.localBalances(), true);
    });
    return *cache;
}

RemoteValueCache& statutoryBalancesProvider()
{
    static RemoteValueCache* cache = payReleased([](QString) -> QCoro::Task<QVariant> {
        const StatutoryBalancesResult r = co_await hrStatutoryRepositoryProvider().balances();
        // Whatever is neither Live nor Cached reads as "none".
        const QString source
            = r.source == ReportSource::Live ? u"live"_s : r.source == ReportSource::Cached ? u"cached"_s : u"none"_s;
        co_return QVariantMap{{u"tds"_s, r.balances.tds}, {u"pf"_s, r.balances.pf}, {u"source"_s, source},
            {u"at"_s, r.at ? QVariant(*r.at) : QVariant()}};
    });
    return *cache;
}

RemoteValueCache& salaryRegisterProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        // The temporary client lives to the end of the full expression, so it outlasts the wait
        // for the answer.
        const SalaryRegisterDto d = co_await HrReportsApi{}.salaryRegister(payKeyPart(k));
        QVariantList rows;
        for (const SalaryRegisterRow& r : d.rows)
            rows << QVariantMap{{u"employeeNumber"_s, r.employeeNumber}, {u"name"_s, r.name},
                {u"department"_s, r.department}, {u"gross"_s, r.gross}, {u"netSalary"_s, r.netSalary}};
        co_return QVariantMap{{u"rows"_s, rows}, {u"gross"_s, d.gross}, {u"netSalary"_s, d.netSalary},
            {u"incomeTax"_s, d.incomeTax}, {u"providentFund"_s, d.providentFund}};
    });
    return *cache;
}

RemoteValueCache& disbursementProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        const DisbursementDto d = co_await HrReportsApi{}.disbursement(payKeyPart(k));
        QVariantList groups;
        // A group's rows are gathered before its map is made, because the map takes a copy of the
        // list: rows added later would not show in it. The group totals and the grand total are
        // the server's, not sums made here.
        for (const DisbursementGroup& g : d.groups) {
            QVariantList rows;
            for (const DisbursementRow& r : g.rows)
                rows << QVariantMap{{u"name"_s, r.name}, {u"account"_s, r.account}, {u"amount"_s, r.amount}};
            groups << QVariantMap{{u"label"_s, g.label}, {u"labelKey"_s, g.labelKey}, {u"rows"_s, rows}, {u"total"_s, g.total}};
        }
        co_return QVariantMap{{u"groups"_s, groups}, {u"grandTotal"_s, d.grandTotal}};
    });
    return *cache;
}

RemoteValueCache& musterRollProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        // "3|2025" gives month 3 and year 2025. value() yields an empty string for a missing piece
        // and toInt turns that into 0, so a short key sends zeros instead of reading past the end
        // of the list.
        const QStringList p = payKeyPart(k).split(u'|');
        const MusterRollDto d = co_await HrReportsApi{}.musterRoll(p.value(0).toInt(), p.value(1).toInt());
        QVariantList rows;
        for (const MusterRollEmployee& e : d.employees)
            rows << QVariantMap{{u"name"_s, e.name}, {u"employeeNumber"_s, e.employeeNumber}, {u"present"_s, e.present},
                {u"absent"_s, e.absent}, {u"onLeave"_s, e.onLeave}};
        co_return QVariantMap{{u"workingDays"_s, d.workingDays}, {u"employees"_s, rows}};
    });
    return *cache;
}

RemoteValueCache& departmentCostProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        // The key's part is a count of months: "<scope>|6" asks for 6. Text that is not a number
        // becomes 0 and the request still goes out.
        const DepartmentCostDto d = co_await HrReportsApi{}.departmentCost(payKeyPart(k).toInt());
        QVariantList rows;
        for (const DepartmentCostRow& r : d.rows)
            rows << QVariantMap{{u"department"_s, r.department}, {u"departmentKey"_s, r.departmentKey}, {u"gross"_s, r.gross},
                {u"employerPf"_s, r.employerPf}};
        co_return QVariantMap{{u"rows"_s, rows}, {u"gross"_s, d.gross}, {u"net"_s, d.net}};
    });
    return *cache;
}

RemoteValueCache& headcountProvider()
{
    static RemoteValueCache* cache = payReleased([](QString k) -> QCoro::Task<QVariant> {
        // The number is a year here, not a count of months: "<scope>|2025" asks for 2025.
        const HeadcountDto d = co_await HrReportsApi{}.headcount(payKeyPart(k).toInt());
        QVariantList rows;
        for (const HeadcountRow& r : d.rows)
            rows << QVariantMap{{u"month"_s, r.month}, {u"opening"_s, r.opening}, {u"joined"_s, r.joined},
                {u"left"_s, r.left}, {u"closing"_s, r.closing}};
        co_return QVariantMap{{u"rows"_s, rows}, {u"joined"_s, d.joined}, {u"left"_s, d.left},
            {u"closing"_s, d.closing}, {u"attritionRate"_s, d.attritionRate}};
    });
    return *cache;
}

PayrollApi payrollApiProvider()
{
    return PayrollApi{};
}

HrWageApi hrWageApiProvider()
{
    return HrWageApi{};
}

HrWageRepository hrWageRepositoryProvider()
{
    return HrWageRepository(databaseProvider(), hrWageApiProvider());
}

HrAdvanceApi hrAdvanceApiProvider()
{
    return HrAdvanceApi{};
}

HrAdvanceRepository hrAdvanceRepositoryProvider()
{
    return HrAdvanceRepository(databaseProvider(), hrAdvanceApiProvider());
}

HrStatutoryApi hrStatutoryApiProvider()
{
    return HrStatutoryApi{};
}

HrStatutoryRepository hrStatutoryRepositoryProvider()
{
    return HrStatutoryRepository(databaseProvider(), hrStatutoryApiProvider());
}

LiveQuery<std::vector<EmployeeLedgerEntry>>* wageLedgerProvider(qint64 localEmployeeId)
{
    // The id is part of the query's key, so worker 7 has "hr.wageLedger:7" and screens on the same
    // worker share one query. The lambda copies the id and makes its repository only when it is
    // run.
    return sharedQuery(databaseProvider(), u"hr.wageLedger:"_s + QString::number(localEmployeeId),
        [localEmployeeId](QObject* parent) { return hrWageRepositoryProvider().watchLedger(localEmployeeId, parent); });
}

LiveQuery<std::vector<EmployeeAdvance>>* advancesStreamProvider(std::optional<QString> status)
{
    // The status goes into the key as well as the query; with one key for all, two statuses would
    // share a single list.
    return sharedQuery(databaseProvider(), HrProviders::keyed(u"hr.advances"_s, status),
        [status](QObject* parent) { return hrAdvanceRepositoryProvider().watchAdvances(status, parent); });
}

// Takes the local database id, unlike AdvanceActions::issue, which takes the employee's server id.
LiveQuery<std::vector<EmployeeAdvance>>* advancesForEmployeeProvider(qint64 localEmployeeId)
{
    return sharedQuery(databaseProvider(), u"hr.advances.employee:"_s + QString::number(localEmployeeId),
        [localEmployeeId](QObject* parent) {
            return hrAdvanceRepositoryProvider().watchForEmployee(localEmployeeId, parent);
        });
}

LiveQuery<std::vector<StatutoryPayment>>* statutoryPaymentsProvider(std::optional<QString> type)
{
    return sharedQuery(databaseProvider(), HrProviders::keyed(u"hr.statutory"_s, type),
        [type](QObject* parent) { return hrStatutoryRepositoryProvider().watchPayments(type, parent); });
}

// Works on the same shared query as the list of that status, so the sum and the list rest on the
// same rows. It is computed anew on each call.
double advanceOutstandingProvider(std::optional<QString> status)
{
    auto* rows = advancesStreamProvider(std::move(status));
    // A 0 from here means the figure is not known yet; a caller who must tell that from nothing
    // owed has to ask the stream itself.
    if (!rows->isReady())
        return 0;
    std::vector<std::pair<double, double>> pairs;
    // The order within the pair matters: the amount advanced first, the part recovered second. An
    // advance of 5000 with 2000 recovered goes in as (5000, 2000).
    for (const EmployeeAdvance& a : rows->value())
        pairs.emplace_back(a.amount, a.recoveredAmount);
    return HrMoney::totalOutstanding(pairs);
}

PayrollActions payrollActionsProvider()
{
    return PayrollActions{};
}

WageActions wageActionsProvider()
{
    return WageActions{};
}

AdvanceActions advanceActionsProvider()
{
    return AdvanceActions{};
}

StatutoryActions statutoryActionsProvider()
{
    return StatutoryActions{};
}

// Empties the caches made so far, whatever the scope of their keys. The cache objects stay, since
// each provider's static keeps its pointer for the life of the program, and the live queries are
// not touched.
void resetForTests()
{
    for (RemoteValueCache* c : payCaches())
        c->dropWhere([](const QString&) { return true; });
}

} // namespace HrPayProviders

using namespace HrPayProviders;

// Without a period id only the list is marked stale, and cached details stay as they are.
void PayrollActions::_refresh(const std::optional<QString>& periodId)
{
    payrollPeriodsProvider().invalidate(key());
    if (periodId)
        payrollPeriodDetailProvider().invalidate(key(*periodId));
}

void PayrollActions::_settle(const std::optional<QString>& periodId, std::exception_ptr failure)
{
    // A refusal says the server holds something other than the screen thought (a period
    // reversed meanwhile, a resend refused after an earlier attempt landed): the list and
    // the period are read again, as after a success.
    if (!failure || MoneyWrites::isRefusal(failure))
        _refresh(periodId);
    // The refresh has to come first, as nothing after the rethrow runs. A failure that is not a
    // refusal skips the refresh and is only passed on.
    if (failure)
        std::rethrow_exception(failure);
}

namespace {
// Awaits a write and hands its failure (none after a success) to `settle`, which reads
// the screen's data again as it needs and rethrows the failure.
template <class Settle>
QCoro::Task<> settledBy(QCoro::Task<> write, Settle settle)
{
    // The failure is carried out of the handler so that settle runs on one path for both outcomes.
    // settle must rethrow it: if it returned, the awaiting caller would take a failed write for a
    // success.
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    settle(failure);
}

// For writes that give a result. A QCoro::Task<> goes to the more specialised overload above,
// because a std::optional<void> cannot be formed.
template <class T, class Settle>
QCoro::Task<T> settledBy(QCoro::Task<T> write, Settle settle)
{
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    // settle must throw when failure is set: value is empty then, and dereferencing it below would
    // be undefined behaviour.
    settle(failure);
    co_return std::move(*value);
}
} // namespace

QCoro::Task<PayrollPeriodDto> PayrollActions::generate(int year, int month) const
{
    // The caller has no period id to give before the server has answered, so only the list is read
    // again.
    co_return co_await settledBy(payrollApiProvider().generate(year, month), [](std::exception_ptr f) { _settle(std::nullopt, f); });
}

QCoro::Task<PayrollPeriodDto> PayrollActions::bonus(
    int year, int month, double percentOfBasic, std::optional<double> minServiceMonths, QString notes) const
{
    co_return co_await settledBy(payrollApiProvider().bonus(year, month, percentOfBasic, minServiceMonths, notes),
        [](std::exception_ptr f) { _settle(std::nullopt, f); });
}

QCoro::Task<> PayrollActions::approve(QString periodId) const
{
    // The lambda may refer to periodId because the parameter lives in this coroutine's frame,
    // which stays alive while settledBy is awaited.
    co_await settledBy(payrollApiProvider().approve(periodId), [&](std::exception_ptr f) { _settle(periodId, f); });
}

QCoro::Task<> PayrollActions::pay(QString periodId, QString paymentMethod) const
{
    co_await settledBy(payrollApiProvider().pay(periodId, paymentMethod), [&](std::exception_ptr f) { _settle(periodId, f); });
}

QCoro::Task<> PayrollActions::reverse(QString periodId, std::optional<QString> reason) const
{
    co_await settledBy(payrollApiProvider().reverse(periodId, reason), [&](std::exception_ptr f) { _settle(periodId, f); });
}

QCoro::Task<> PayrollActions::deletePeriod(QString periodId) const
{
    // No id is passed on, so the detail of a period that is gone is not invalidated; the list
    // alone shows the change.
    co_await settledBy(payrollApiProvider().deletePeriod(periodId), [](std::exception_ptr f) { _settle(std::nullopt, f); });
}

QCoro::Task<> PayrollActions::updateItem(QString periodId, QString itemId, PayrollItemChange change) const
{
    // The server finds the item by its own id; the period id serves only to pick the detail to
    // read again.
    co_await settledBy(payrollApiProvider().updateItem(itemId, change), [&](std::exception_ptr f) { _settle(periodId, f); });
}

// Static, in a class without fields, so a running coroutine does not need its action object: the
// temporary from wageActionsProvider() may be gone while the write is awaited.
HrWageRepository WageActions::_repo()
{
    return hrWageRepositoryProvider();
}

HrAdvanceRepository AdvanceActions::_repo()
{
    return hrAdvanceRepositoryProvider();
}

HrStatutoryRepository StatutoryActions::_repo()
{
    return hrStatutoryRepositoryProvider();
}

QCoro::Task<WageLedgerDto> WageActions::refreshLedger(QString employeeServerId) const
{
    co_return co_await _repo().refreshLedger(employeeServerId);
}

// After a success or a refusal the balances are read again (see PayrollActions::_settle).
static void settleBalances(RemoteValueCache& balances, std::exception_ptr failure)
{
    // Any other kind of failure leaves the cached balances standing.
    if (!failure || MoneyWrites::isRefusal(failure))
        balances.invalidate(key());
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<std::pair<qint64, double>> WageActions::accrue(QDateTime from, QDateTime to) const
{
    // The temporary repository lives to the end of the full expression, hence through the whole
    // wait.
    co_return co_await settledBy(_repo().accrue(from, to), [](std::exception_ptr f) { settleBalances(wageBalancesProvider(), f); });
}

QCoro::Task<WageWithdrawal> WageActions::withdraw(
    QString employeeServerId, double amount, QString paymentMethod, QString notes) const
{
    // A normal return counts as a success, also when the result reports that the ledger could not
    // be read again, so the balances are invalidated then too.
    co_return co_await settledBy(_repo().withdraw(employeeServerId, amount, paymentMethod, notes),
        [](std::exception_ptr f) { settleBalances(wageBalancesProvider(), f); });
}

QCoro::Task<int> AdvanceActions::refresh(std::optional<QString> status) const
{
    co_return co_await _repo().refresh(status);
}

QCoro::Task<HrMoneyWriteOf<AdvanceDto>> AdvanceActions::issue(QString employeeServerId, double amount, QDateTime advanceDate,
    double instalmentAmount, QString paymentMethod, QString notes) const
{
    // No settle step here: the advance lists are live queries on the database, not cached server
    // values.
    co_return co_await _repo()
        .issue(employeeServerId, amount, advanceDate, instalmentAmount, paymentMethod, notes);
}

QCoro::Task<HrMoneyWrite> AdvanceActions::cancel(QString advanceServerId) const
{
    co_return co_await _repo().cancel(advanceServerId);
}

QCoro::Task<int> StatutoryActions::refresh() const
{
    co_return co_await _repo().refresh();
}

QCoro::Task<HrMoneyWriteOf<StatutoryPaymentDto>> StatutoryActions::deposit(QString type, double amount, QDateTime paymentDate,
    QString challanNumber, QString periodLabel, QString paymentMethod, QString notes) const
{
    // Settles the statutory balances, not the wage ones. The list of deposits is a live query and
    // needs no invalidation.
    co_return co_await settledBy(_repo().deposit(type, amount, paymentDate, challanNumber, periodLabel, paymentMethod, notes),
        [](std::exception_ptr f) { settleBalances(statutoryBalancesProvider(), f); });
}

} // namespace brovan
