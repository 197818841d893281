#pragma once

#include "core/utils/business_day.h"

#include <QDateTime>

namespace brovan {

// Days are counted on the calendar, never by dividing milliseconds: a day on which the
// clock changes lasts 23 or 25 hours, and a count of 86,400,000 ms steps loses or gains
// one across it. The days are the company's (BusinessDay).

// Whole calendar days from the business day of `from` to that of `to` (negative when
// `to` is on an earlier day). 23:59 to 00:01 of the next day is 1.
inline qint64 calendarDaysBetween(const QDateTime& from, const QDateTime& to)
{
    return BusinessDay::dayOf(from).daysTo(BusinessDay::dayOf(to));
}

// The instant the business day of `t` begins: the closed start of a range of whole days.
inline QDateTime startOfBusinessDay(const QDateTime& t)
{
    return BusinessDay::startOf(BusinessDay::dayOf(t));
}

// The instant the business day after `t`'s own begins: the open end of a range of whole days.
inline QDateTime startOfNextLocalDay(const QDateTime& t)
{
    return BusinessDay::endOf(BusinessDay::dayOf(t));
}

} // namespace brovan
