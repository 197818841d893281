#pragma once

#include "core/ui/remote_value.h"
#include "features/hr/data/hr_advance_api.h"
#include "features/hr/data/hr_wage_api.h"
#include "features/hr/data/payroll_api.h"

#include <QCoroTask>
#include <QDateTime>
#include <exception>
#include <optional>

namespace brovan {

template <class T> class LiveQuery;
struct EmployeeAdvance;
struct EmployeeLedgerEntry;
struct StatutoryPayment;

// The pay screens' server values and their action objects. Every value is keyed with the
// company's database scope (another company's figures never show) and dropped when no
// screen watches it; an action invalidates what it changed only after the server took it.
namespace HrPayProviders {

// Payroll: the period list (one key) and a period's detail (key: the period id).
// Values: a QVariantList of period maps; a period map with its "items".
RemoteValueCache& payrollPeriodsProvider();
RemoteValueCache& payrollPeriodDetailProvider();
// Wage balances (one key): a map {items, totalOwed, totalAdvance, local}, the local
// figures when the server's cannot be had.
RemoteValueCache& wageBalancesProvider();
// Statutory balances (one key): {tds, pf, source ("live", "cached", "none"), at}.
RemoteValueCache& statutoryBalancesProvider();
// The five HR reports; keys: period id, period id, "<month>|<year>", months, year.
RemoteValueCache& salaryRegisterProvider();
RemoteValueCache& disbursementProvider();
RemoteValueCache& musterRollProvider();
RemoteValueCache& departmentCostProvider();
RemoteValueCache& headcountProvider();

// The scoped key of a value ("" for the single-valued ones).
QString key(const QString& part = QString());

// The server clients, and the repositories over them and the current database (made
// anew on each call, so a company switch meanwhile is honoured).
PayrollApi payrollApiProvider();
HrWageApi hrWageApiProvider();
HrWageRepository hrWageRepositoryProvider();
HrAdvanceApi hrAdvanceApiProvider();
HrAdvanceRepository hrAdvanceRepositoryProvider();
HrStatutoryApi hrStatutoryApiProvider();
HrStatutoryRepository hrStatutoryRepositoryProvider();

// The mirror's streams, one live query per key for the life of the database, as the
// other HR streams: a worker's ledger entries (local employee id), newest first;
// advances of a status (every one for none) and one employee's (local id), newest
// advance date first; statutory deposits of a type (every one for none), newest first.
LiveQuery<std::vector<EmployeeLedgerEntry>>* wageLedgerProvider(qint64 localEmployeeId);
LiveQuery<std::vector<EmployeeAdvance>>* advancesStreamProvider(std::optional<QString> status);
LiveQuery<std::vector<EmployeeAdvance>>* advancesForEmployeeProvider(qint64 localEmployeeId);
LiveQuery<std::vector<StatutoryPayment>>* statutoryPaymentsProvider(std::optional<QString> type);
// What is still to recover of the advances of that status; 0 while their list loads.
double advanceOutstandingProvider(std::optional<QString> status);

void resetForTests();

} // namespace HrPayProviders

// The payroll writes; each refreshes the list (and the period's detail) once the server
// took or refused it. Failures pass through unchanged.
class PayrollActions {
public:
    QCoro::Task<PayrollPeriodDto> generate(int year, int month) const;
    QCoro::Task<PayrollPeriodDto> bonus(int year, int month, double percentOfBasic, std::optional<double> minServiceMonths,
        QString notes) const;
    QCoro::Task<> approve(QString periodId) const;
    QCoro::Task<> pay(QString periodId, QString paymentMethod) const;
    QCoro::Task<> reverse(QString periodId, std::optional<QString> reason) const;
    QCoro::Task<> deletePeriod(QString periodId) const;
    QCoro::Task<> updateItem(QString periodId, QString itemId, PayrollItemChange change) const;

private:
    static void _refresh(const std::optional<QString>& periodId);
    // Refreshes after a success or a refusal, then rethrows the failure, if any.
    static void _settle(const std::optional<QString>& periodId, std::exception_ptr failure);
};

class WageActions {
public:
    QCoro::Task<WageLedgerDto> refreshLedger(QString employeeServerId) const;
    QCoro::Task<std::pair<qint64, double>> accrue(QDateTime from, QDateTime to) const;
    // The payout stands once the server took it; a ledger that could not be read again
    // afterwards is told apart.
    QCoro::Task<WageWithdrawal> withdraw(QString employeeServerId, double amount, QString paymentMethod,
        QString notes) const;

private:
    static HrWageRepository _repo();
};

class AdvanceActions {
public:
    QCoro::Task<int> refresh(std::optional<QString> status) const;
    QCoro::Task<HrMoneyWriteOf<AdvanceDto>> issue(QString employeeServerId, double amount, QDateTime advanceDate,
        double instalmentAmount, QString paymentMethod, QString notes) const;
    QCoro::Task<HrMoneyWrite> cancel(QString advanceServerId) const;

private:
    static HrAdvanceRepository _repo();
};

class StatutoryActions {
public:
    QCoro::Task<int> refresh() const;
    // Invalidates the balances once the server recorded the deposit (also when only the
    // local mirror failed afterwards: the server's figures changed either way).
    QCoro::Task<HrMoneyWriteOf<StatutoryPaymentDto>> deposit(QString type, double amount, QDateTime paymentDate, QString challanNumber,
        QString periodLabel, QString paymentMethod, QString notes) const;

private:
    static HrStatutoryRepository _repo();
};

namespace HrPayProviders {
PayrollActions payrollActionsProvider();
WageActions wageActionsProvider();
AdvanceActions advanceActionsProvider();
StatutoryActions statutoryActionsProvider();
} // namespace HrPayProviders

} // namespace brovan
