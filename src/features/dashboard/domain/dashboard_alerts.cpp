/*
 * Both functions turn plain rows into counted badges: a row's date becomes a calendar day number,
 * which is compared with today and a horizon, and the row then adds to one bucket or to none. A
 * bucket that stays empty gives no badge, so an empty result means there is nothing to show. All
 * rows of a call are measured against the one time passed in.
 */
#include "features/dashboard/domain/dashboard_alerts.h"
#include "core/utils/business_day.h"

#include <algorithm>

namespace brovan {

namespace {
// Julian day numbers let the limits be plain integer sums, whatever the hour of either time.
qint64 alertDayOf(const QDateTime& t) { return BusinessDay::dayOf(t).toJulianDay(); }
} // namespace

std::vector<AlertBadge> chequeAlerts(const std::vector<ChequeAlertRow>& cheques, const QDateTime& now)
{
    const qint64 today = alertDayOf(now);
    const qint64 horizon = today + 7;
    // received overdue, issued overdue, received soon, issued soon
    AlertBadge groups[4] = {{AlertKind::chequeReceivable, AlertLevel::overdue, 0, 0},
        {AlertKind::chequePayable, AlertLevel::overdue, 0, 0}, {AlertKind::chequeReceivable, AlertLevel::soon, 0, 0},
        {AlertKind::chequePayable, AlertLevel::soon, 0, 0}};
    for (const ChequeAlertRow& c : cheques) {
        if (c.status != QLatin1String("pending") || !c.maturityDate.isValid())
            continue;
        const bool received = c.type == QLatin1String("received");
        const qint64 d = alertDayOf(c.maturityDate);
        int g = -1;
        // If today is day 100, day 99 is overdue, days 100 to 107 are soon, and day 108 joins no
        // group.
        if (d < today)
            g = received ? 0 : 1;
        else if (d <= horizon)
            g = received ? 2 : 3;
        if (g < 0)
            continue;
        ++groups[g].count;
        groups[g].amount += c.amount;
    }
    std::vector<AlertBadge> out;
    for (const AlertBadge& b : groups)
        if (b.count > 0)
            out.push_back(b);
    // Being stable, the sort keeps the order of `groups` on equal counts, so received cheques come
    // before issued ones; 2 received and 5 issued overdue put the issued badge first.
    std::stable_sort(out.begin(), out.end(), [](const AlertBadge& a, const AlertBadge& b) { return a.sortsBefore(b); });
    return out;
}

std::vector<AlertBadge> batchExpiryAlerts(const std::vector<BatchAlertRow>& batches, const QDateTime& now)
{
    const qint64 today = alertDayOf(now);
    const qint64 horizon = today + 30;
    int expired = 0;
    int soon = 0;
    for (const BatchAlertRow& b : batches) {
        if (b.status != QLatin1String("active") || !b.expiryDate || !b.expiryDate->isValid())
            continue;
        const qint64 d = alertDayOf(*b.expiryDate);
        if (d < today)
            ++expired;
        else if (d <= horizon)
            ++soon;
    }
    std::vector<AlertBadge> out;
    // Overdue is added first, so no sort is needed here.
    if (expired > 0)
        out.push_back({AlertKind::batchExpiry, AlertLevel::overdue, expired, 0});
    if (soon > 0)
        out.push_back({AlertKind::batchExpiry, AlertLevel::soon, soon, 0});
    return out;
}

} // namespace brovan
