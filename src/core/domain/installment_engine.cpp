#include "core/domain/installment_engine.h"

#include "core/l10n/localization.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QLocale>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

InstallmentArgumentError::InstallmentArgumentError(QString k, QString m)
    : std::invalid_argument(m.toStdString()), key(std::move(k)), message(std::move(m))
{
}

InstallmentStateError::InstallmentStateError(QString k, QString m)
    : std::logic_error(m.toStdString()), key(std::move(k)), message(std::move(m))
{
}

namespace {
double r2(double x) { return Rounding::halfUp(x, 2); }
double c2(double x) { return Rounding::ceilTo(x, 2); }

[[noreturn]] void refuse(const QString& key)
{
    throw InstallmentArgumentError(key, Localization::instance().t(key));
}

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QDateTime InstallmentEngine::addMonthsClamped(const QDateTime& date, int k)
{
    const QDate d = BusinessDay::dayOf(date);
    const int index = d.month() - 1 + k;
    int year = d.year() + index / 12;
    int month = index % 12;
    if (month < 0) { // a negative step goes back into the previous years
        month += 12;
        year -= 1;
    }
    const QDate first(year, month + 1, 1);
    const int day = std::min(d.day(), first.daysInMonth());
    return QDate(year, month + 1, day).startOfDay();
}

void InstallmentEngine::assertScheduleReconciles(const QList<InstallmentRow>& rows, double totalPayable)
{
    double sum = 0;
    for (const auto& row : rows)
        sum += row.amount;
    const double s = r2(sum);
    const double diff = s - totalPayable;
    if (diff == 0 || std::abs(diff) <= 0.011)
        return;
    const QString key = u"auto.schedule_reconcile_mismatch_error"_s;
    throw InstallmentStateError(key,
        Localization::instance().t(key, {{u"sum"_s, shortest(s)}, {u"totalPayable"_s, shortest(totalPayable)}}));
}

ScheduleResult InstallmentEngine::buildFlatSchedule(int g, int m, const QDateTime& start, double rate, double principal)
{
    if (m < 1)
        refuse(u"auto.installment_months_min_error"_s);
    if (g < 0)
        refuse(u"auto.grace_period_negative_error"_s);
    if (g >= m)
        refuse(u"auto.grace_period_exceeds_term_error"_s);
    if (!(principal >= 0) || !std::isfinite(principal))
        refuse(u"auto.principal_amount_invalid_error"_s);
    if (!std::isfinite(rate))
        rate = 0; // numbers from outside that are not finite count as 0

    const int p = m - g;
    const double interest = Rounding::halfUp(rate / 100 * principal * p, 2);
    const double total = r2(principal + interest);
    const double instalment = m > 1 ? c2(total / p) : total;

    ScheduleResult result;
    result.instalmentAmount = instalment;
    result.totalInterest = interest;
    result.totalPayable = total;
    double paid = 0;
    for (int i = 1; i <= m; ++i) {
        double amount = 0;
        if (i > g)
            amount = i == m ? r2(total - paid) : instalment;
        paid = r2(paid + amount);
        // Rounding each instalment up can leave the last one with less than nothing
        // (3 months of 0.01 give 0.01, 0.01, -0.01). A schedule never asks for a
        // negative instalment: such inputs are refused.
        if (amount < 0)
            refuse(u"auto.installment_negative_error"_s);
        result.rows.append({i, addMonthsClamped(start, i), amount});
    }
    assertScheduleReconciles(result.rows, total);
    return result;
}

} // namespace brovan
