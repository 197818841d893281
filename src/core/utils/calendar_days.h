#pragma once

#include <QDateTime>

namespace brovan {

// Days are counted on the calendar, never by dividing milliseconds: a local day on which
// the clock changes lasts 23 or 25 hours, and a count of 86,400,000 ms steps loses or
// gains one across it.

// Whole calendar days from the local date of `from` to the local date of `to` (negative
// when `to` is on an earlier day). 23:59 to 00:01 of the next day is 1.
inline qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

// The instant the local day after `t`'s own begins: the open end of a range of whole days.
inline QDateTime startOfNextLocalDay(const QDateTime& t)
{
    return t.toLocalTime().date().addDays(1).startOfDay();
}

} // namespace brovan
