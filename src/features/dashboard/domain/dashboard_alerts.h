#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// Counted alerts of the task list: cheques to deposit or clear within a week, stock
// batches expired or expiring within 30 days. Pure: the caller gives the rows and the
// time, and days are compared as local calendar days.
enum class AlertKind { chequeReceivable, chequePayable, batchExpiry };
// Overdue first: what has passed is shown before what is coming.
enum class AlertLevel { overdue, soon };

struct AlertBadge {
    AlertKind kind = AlertKind::chequeReceivable;
    AlertLevel level = AlertLevel::soon;
    int count = 0;
    double amount = 0;

    // Level first (in declaration order), then the larger count; otherwise equal.
    bool sortsBefore(const AlertBadge& o) const
    {
        if (level != o.level)
            return int(level) < int(o.level);
        return count > o.count;
    }
};

struct ChequeAlertRow {
    QString type;
    double amount = 0;
    QDateTime maturityDate;
    QString status;
};

struct BatchAlertRow {
    QString status;
    std::optional<QDateTime> expiryDate;
};

std::vector<AlertBadge> chequeAlerts(const std::vector<ChequeAlertRow>& cheques, const QDateTime& now);
std::vector<AlertBadge> batchExpiryAlerts(const std::vector<BatchAlertRow>& batches, const QDateTime& now);

} // namespace brovan
