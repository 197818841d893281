#pragma once

#include "features/hr/data/hr_dtos.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class QObject;

namespace brovan {

class AppDatabase;
template <class T> class LiveQuery;
struct EmployeeLedgerEntry;

// The ledger workers with two totals, neither rounded: what is owed (the balances above
// 0) and what was paid ahead (the balances below 0, as a positive figure).
struct WageBalances {
    std::vector<WageBalanceDto> items;
    double totalOwed = 0;
    double totalAdvance = 0;
    static WageBalances of(std::vector<WageBalanceDto> items);
};

// A payout the server took. It stands whatever follows: a ledger that could not be read
// again afterwards is told apart (rereadError, a ready text), never as a failed payout.
struct WageWithdrawal {
    WithdrawResultDto result;
    std::optional<QString> rereadError;
};

// The server's wage resource ("/hr/wages/…"). Failures are the client's own.
class HrWageApi {
public:
    QCoro::Task<WageLedgerDto> ledger(QString employeeServerId) const;
    QCoro::Task<std::vector<WageBalanceDto>> balances() const;
    QCoro::Task<std::pair<qint64, double>> accrue(QDateTime from, QDateTime to) const;
    // One payout per attempt: its client request id is kept until the server answers,
    // and a retry after a lost answer sends the same request again.
    QCoro::Task<WithdrawResultDto> withdraw(QString employeeServerId, double amount, QString paymentMethod, QString notes) const;

    static QJsonObject withdrawBody(const QString& employeeServerId, double amount, const QString& paymentMethod,
        const QString& notes);
    static std::vector<WageBalanceDto> balancesOf(const QJsonValue& unwrapped);
    static QString withdrawKey(const QString& employeeServerId);
};

// Mirrors a worker's ledger into employee_ledger_entries and pays out.
class HrWageRepository {
public:
    explicit HrWageRepository(AppDatabase& db, HrWageApi api = {}) : m_db(&db), m_api(api) { }

    // The ledger as the server lists it, written in chunks (an entry of an employee not
    // here is skipped); gives the ledger read.
    QCoro::Task<WageLedgerDto> refreshLedger(QString employeeServerId) const;
    // The server's balances (an answer that is no list: none); failures are the client's.
    QCoro::Task<WageBalances> fetchBalances() const;
    // The balances the local rows give, for when the server's cannot be had.
    QCoro::Task<WageBalances> localBalances() const;
    // The server's accrual over the days (created, total).
    QCoro::Task<std::pair<qint64, double>> accrue(QDateTime from, QDateTime to) const { return m_api.accrue(from, to); }
    QCoro::Task<WageWithdrawal> withdraw(QString employeeServerId, double amount, QString paymentMethod,
        QString notes) const;
    // A worker's ledger entries (local employee id), newest first.
    LiveQuery<std::vector<EmployeeLedgerEntry>>* watchLedger(qint64 localEmployeeId, QObject* parent) const;

private:
    AppDatabase* m_db;
    HrWageApi m_api;
};

} // namespace brovan
