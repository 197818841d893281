#include "features/dashboard/domain/today_collection.h"

namespace brovan {

QString collectionDayCodeOf(const QDate& day)
{
    // Qt counts Monday as 1 and Sunday as 7; the codes begin on Saturday.
    const int fromSaturday = (day.dayOfWeek() + 1) % 7;
    return collectionDayCodes().at(fromSaturday);
}

TodayCollection todayCollection(const std::vector<Customer>& contacts, const DueMap& customerDues, const QDate& today)
{
    TodayCollection out;
    const QString code = collectionDayCodeOf(today);
    out.dayLabel = collectionDayLabel(code).value_or(code);
    for (const Customer& c : contacts) {
        // The stored day exactly, as the collection schedule the banner opens matches
        // it: a day in capitals is under none of its chips, so it is not counted here.
        if (c.collectionDay != code)
            continue;
        const double due = dueFigure(c, &customerDues);
        if (due > 0.01) {
            ++out.count;
            out.total += due;
        }
    }
    return out;
}

} // namespace brovan
