#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <stdexcept>
#include <QString>

namespace brovan {

struct InstallmentRow {
    int installmentNo = 0; // 1-based month
    QDateTime dueDate;     // local midnight
    double amount = 0;     // 0 in grace months
};

struct ScheduleResult {
    double instalmentAmount = 0;
    double totalInterest = 0;
    double totalPayable = 0;
    QList<InstallmentRow> rows;
};

// Invalid input; `what()` and `message` hold the translated text.
class InstallmentArgumentError : public std::invalid_argument {
public:
    InstallmentArgumentError(QString key, QString message);
    QString key;
    QString message;
};

// The rows do not add up to the total payable.
class InstallmentStateError : public std::logic_error {
public:
    InstallmentStateError(QString key, QString message);
    QString key;
    QString message;
};

// Flat-interest schedules: interest on the whole principal for every paying month,
// equal instalments rounded up to the paisa, the last one taking the remainder, and
// optional grace months without payment at the start.
class InstallmentEngine {
public:
    static ScheduleResult buildFlatSchedule(int graceMonths, int months, const QDateTime& start, double monthlyRatePct, double principal);
    static QDateTime addMonthsClamped(const QDateTime& date, int k);
    static void assertScheduleReconciles(const QList<InstallmentRow>& rows, double totalPayable);
};

} // namespace brovan
