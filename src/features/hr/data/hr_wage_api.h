#pragma once

#include "features/hr/data/hr_dtos.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;

// One ledger worker and the balance of the ledger: above 0 owed to the worker, below 0
// paid ahead.
struct WageBalance {
    QString employeeId;
    QString employeeNumber;
    QString name;
    QString payType;
    double payRate = 0;
    double balance = 0;
};

struct WageBalances {
    std::vector<WageBalance> items;
    double totalOwed = 0;
    double totalAdvance = 0;
    static WageBalances of(std::vector<WageBalance> items);
};

struct WithdrawResult {
    double amount = 0;
    double asAdvance = 0;
};

// A payout the server took. It stands whatever follows: a ledger that could not be read
// again afterwards is told apart (rereadError, a ready text), never as a failed payout.
struct WageWithdrawal {
    WithdrawResult result;
    std::optional<QString> rereadError;
};

// The server's wage resource ("/hr/wages/…"). Failures are the client's own.
class HrWageApi {
public:
    // The ledger's "entries" (object members only), in the server's order.
    QCoro::Task<QList<WageEntryDto>> ledger(QString employeeServerId) const;
    QCoro::Task<std::vector<WageBalance>> balances() const;
    QCoro::Task<std::pair<qint64, double>> accrue(QDateTime from, QDateTime to) const;
    // One payout per attempt: its client request id is kept until the server answers,
    // and a retry after a lost answer sends the same request again.
    QCoro::Task<WithdrawResult> withdraw(QString employeeServerId, double amount, QString paymentMethod, QString notes) const;

    static QJsonObject withdrawBody(const QString& employeeServerId, double amount, const QString& paymentMethod,
        const QString& notes);
    static std::vector<WageBalance> balancesOf(const QJsonValue& unwrapped);
    static QString withdrawKey(const QString& employeeServerId);
};

// Mirrors a worker's ledger into employee_ledger_entries and pays out.
class HrWageRepository {
public:
    explicit HrWageRepository(AppDatabase& db, HrWageApi api = {}) : m_db(&db), m_api(api) { }

    // The ledger as the server lists it, written in chunks; gives the entries listed.
    QCoro::Task<int> refreshLedger(QString employeeServerId) const;
    // The server's balances, or the ones the local rows give when the server cannot be had.
    QCoro::Task<WageBalances> balances() const;
    QCoro::Task<WageBalances> localBalances() const;
    QCoro::Task<WageWithdrawal> withdraw(QString employeeServerId, double amount, QString paymentMethod,
        QString notes) const;

private:
    AppDatabase* m_db;
    HrWageApi m_api;
};

} // namespace brovan
