#include "core/utils/calendar_days.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <time.h>

using namespace brovan;

namespace {

// Sets the process's zone for one scope, and puts the previous one back.
class CalendarZone {
public:
    explicit CalendarZone(const char* zone) : m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~CalendarZone()
    {
        qputenv("TZ", m_before);
        tzset();
    }

private:
    QByteArray m_before;
};

struct DayCase {
    const char* zone;
    QDateTime from;
    QDateTime to;
    qint64 days;
};

QDateTime wall(int y, int m, int d, int h = 0, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// Each span below crosses a day on which the zone's clock changed (Dhaka kept summer time
// from 19 June to 31 December 2009; London and Los Angeles change in March and in
// autumn), where a count of 86,400,000 ms steps comes out one short or one long.
TEST(CalendarDays, CountsLocalDatesAcrossClockChanges)
{
    const DayCase cases[] = {
        {"Asia/Dhaka", wall(2009, 6, 15), wall(2009, 6, 25), 10},       // the 23-hour 19 June
        {"Asia/Dhaka", wall(2009, 6, 19), wall(2009, 6, 20), 1},
        {"Asia/Dhaka", wall(2009, 6, 19, 9), wall(2009, 6, 20, 9), 1},
        {"Asia/Dhaka", wall(2009, 12, 25), wall(2010, 1, 5), 11},       // the 25-hour 31 December
        {"Asia/Dhaka", wall(2009, 12, 31, 23, 30), wall(2010, 1, 1, 0, 10), 1},
        {"Asia/Dhaka", wall(2026, 3, 1), wall(2026, 3, 10, 9), 9},
        {"Asia/Dhaka", wall(2026, 2, 28, 23), wall(2026, 3, 1), 1},
        {"Asia/Dhaka", wall(2026, 3, 10), wall(2026, 3, 1), -9},
        {"Asia/Dhaka", wall(2028, 2, 28), wall(2028, 3, 1), 2},          // a leap year
        {"Europe/London", wall(2026, 3, 25), wall(2026, 4, 2), 8},       // 29 March, 23 hours
        {"Europe/London", wall(2026, 10, 20), wall(2026, 10, 30), 10},   // 25 October, 25 hours
        {"America/Los_Angeles", wall(2026, 3, 1), wall(2026, 3, 15), 14}, // 8 March
        {"America/Los_Angeles", wall(2026, 3, 8, 0, 30), wall(2026, 3, 9, 0, 0), 1},
        {"America/Los_Angeles", wall(2026, 11, 1), wall(2026, 11, 2), 1}, // 1 November, 25 hours
    };
    for (const auto& c : cases) {
        const CalendarZone zone(c.zone);
        // The instants are rebuilt under the zone: local wall times of that zone.
        const QDateTime from(c.from.date(), c.from.time());
        const QDateTime to(c.to.date(), c.to.time());
        EXPECT_EQ(calendarDaysBetween(from, to), c.days)
            << c.zone << " " << qPrintable(from.toString(Qt::ISODate)) << " .. " << qPrintable(to.toString(Qt::ISODate));
    }
}

TEST(CalendarDays, TheNextDayStartsAtLocalMidnightWhateverTheDayLasts)
{
    {
        const CalendarZone zone("Asia/Dhaka");
        const QDateTime start = QDate(2009, 6, 19).startOfDay();
        EXPECT_EQ(start.secsTo(startOfNextLocalDay(wall(2009, 6, 19, 12))), 23 * 3600);
        EXPECT_EQ(startOfNextLocalDay(wall(2009, 6, 19, 12)).date(), QDate(2009, 6, 20));
        EXPECT_EQ(QDate(2009, 12, 31).startOfDay().secsTo(startOfNextLocalDay(wall(2009, 12, 31, 23, 30))), 25 * 3600);
    }
    {
        const CalendarZone zone("Europe/London");
        const QDateTime next = startOfNextLocalDay(wall(2026, 3, 29, 12));
        EXPECT_EQ(next.date(), QDate(2026, 3, 30));
        EXPECT_EQ(next.time(), QTime(0, 0));
    }
}

} // namespace
