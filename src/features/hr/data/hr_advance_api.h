#pragma once

#include "features/accounting/data/report_fetch.h"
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
struct EmployeeAdvance;
struct StatutoryPayment;

// A money write the server took. It stands whatever follows: a failed re-read or local
// write afterwards is told apart (followUpError, a ready text), never as a failure.
struct HrMoneyWrite {
    std::optional<QString> followUpError;
};

// The same with the server's record (an advance, a deposit).
template <typename Dto>
struct HrMoneyWriteOf : HrMoneyWrite {
    Dto record;
};

// The server's salary advances ("/hr/advances"). Create and cancel are money writes:
// each carries a client request id kept until the server answers, so a lost answer is
// sent again as it went. Failures are the client's own.
class HrAdvanceApi {
public:
    // The server's list for the filter ("?status" alone without one); an answer that is
    // no list gives none.
    QCoro::Task<QList<AdvanceDto>> list(std::optional<QString> status) const;
    QCoro::Task<AdvanceDto> create(QString employeeServerId, double amount, QDateTime advanceDate,
        double instalmentAmount, QString paymentMethod, QString notes) const;
    QCoro::Task<> cancel(QString advanceServerId) const;

    static QJsonObject issueBody(const QString& employeeServerId, double amount, const QDateTime& advanceDate,
        double instalmentAmount, const QString& paymentMethod, const QString& notes);
};

// Salary advances mirrored into employee_advances: issued and cancelled online.
class HrAdvanceRepository {
public:
    explicit HrAdvanceRepository(AppDatabase& db, HrAdvanceApi api = {}) : m_db(&db), m_api(api) { }

    // Gives how many of the server's advances were mirrored (an advance of an employee
    // not here is not).
    QCoro::Task<int> refresh(std::optional<QString> status) const;
    QCoro::Task<HrMoneyWriteOf<AdvanceDto>> issue(QString employeeServerId, double amount, QDateTime advanceDate,
        double instalmentAmount, QString paymentMethod, QString notes) const;
    // Marked "cancelled" here as soon as the server took it (the active list is read
    // again afterwards, and a failure of that read is only reported).
    QCoro::Task<HrMoneyWrite> cancel(QString advanceServerId) const;
    // The mirror's advances of a status (every one for none), and one employee's (local
    // id); newest advance date first.
    LiveQuery<std::vector<EmployeeAdvance>>* watchAdvances(std::optional<QString> status, QObject* parent) const;
    LiveQuery<std::vector<EmployeeAdvance>>* watchForEmployee(qint64 localEmployeeId, QObject* parent) const;

private:
    AppDatabase* m_db;
    HrAdvanceApi m_api;
};

struct StatutoryBalances {
    double tds = 0;
    double pf = 0;
    double forType(const QString& type) const { return type == QStringLiteral("pf") ? pf : tds; }
};

struct StatutoryBalancesResult {
    std::optional<QDateTime> at;
    StatutoryBalances balances;
    ReportSource source = ReportSource::None;
};

// The server's TDS and provident-fund deposits ("/hr/statutory"). A deposit is a money
// write: one per attempt, its client request id kept until answered.
class HrStatutoryApi {
public:
    // An answer that is no list gives none.
    QCoro::Task<QList<StatutoryPaymentDto>> list() const;
    QCoro::Task<StatutoryPaymentDto> create(QString type, double amount, QDateTime paymentDate, QString challanNumber,
        QString periodLabel, QString paymentMethod, QString notes) const;

    static QJsonObject depositBody(const QString& type, double amount, const QDateTime& paymentDate,
        const QString& challanNumber, const QString& periodLabel, const QString& paymentMethod, const QString& notes);
};

// The deposits mirrored into statutory_payments, and the outstanding balances.
class HrStatutoryRepository {
public:
    explicit HrStatutoryRepository(AppDatabase& db, HrStatutoryApi api = {}) : m_db(&db), m_api(api) { }

    QCoro::Task<int> refresh() const;
    QCoro::Task<HrMoneyWriteOf<StatutoryPaymentDto>> deposit(QString type, double amount, QDateTime paymentDate, QString challanNumber,
        QString periodLabel, QString paymentMethod, QString notes) const;
    // The cached report "/hr/statutory/balances"; never fails.
    QCoro::Task<StatutoryBalancesResult> balances() const;
    // The mirror's deposits of a type (every one for none), newest first.
    LiveQuery<std::vector<StatutoryPayment>>* watchPayments(std::optional<QString> type, QObject* parent) const;

private:
    AppDatabase* m_db;
    HrStatutoryApi m_api;
};

} // namespace brovan
