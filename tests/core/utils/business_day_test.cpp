// The company's business day on a machine in any zone: today, the day of a moment, the
// day's bounds, a picked date and a time written without an offset, with the zone from
// the settings (Asia/Dhaka, +06:00, when none or an unknown one is named).
#include "core/utils/business_day.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

class BusinessDayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::setClock(clock);
        BusinessDay::setZoneId(QString());
    }
    void TearDown() override
    {
        BusinessDay::setZoneId(QString());
        Platform::setClock(std::make_shared<SystemClock>());
    }
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
};

TEST_F(BusinessDayTest, TheDayOfAMomentIsTheCompanysInEveryMachineZone)
{
    struct Case {
        const char* machine;
        const char* nowUtc;
        QDate today;
    };
    // 18:00 UTC is midnight in Dhaka.
    const Case cases[] = {
        {"UTC", "2026-12-17T17:59:59Z", QDate(2026, 12, 17)},
        {"UTC", "2026-12-17T18:00:00Z", QDate(2026, 12, 18)},
        {"America/New_York", "2026-12-17T19:30:00Z", QDate(2026, 12, 18)},
        {"Asia/Tokyo", "2026-12-17T16:00:00Z", QDate(2026, 12, 17)},
        {"Asia/Dhaka", "2026-12-17T18:00:00Z", QDate(2026, 12, 18)},
    };
    for (const Case& k : cases) {
        const test::ScopedTimeZone machine(k.machine);
        BusinessDay::adoptKept(QString()); // nothing kept: the default, never the machine's zone
        clock->set(utc(k.nowUtc));
        EXPECT_EQ(BusinessDay::dayOf(clock->now()), k.today) << k.machine << " " << k.nowUtc;
        EXPECT_EQ(BusinessDay::dayOf(clock->now().toLocalTime()), k.today) << k.machine << " " << k.nowUtc;
        EXPECT_EQ(BusinessDay::startOf(k.today), utc("2026-12-17T18:00:00Z").addDays(k.today.day() - 18));
        EXPECT_EQ(BusinessDay::endOf(k.today), BusinessDay::startOf(k.today.addDays(1)));
    }
    const test::ScopedTimeZone machine("UTC");
    EXPECT_EQ(BusinessDay::today(), QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Asia/Dhaka")).date());
}

TEST_F(BusinessDayTest, TheZoneIsTheSettingsAndAnUnknownOneIsTheDefault)
{
    const test::ScopedTimeZone machine("UTC");
    const struct {
        const char* named;
        const char* zone;
        QDate dayAt1830Utc;
    } cases[] = {
        {"Asia/Dhaka", "Asia/Dhaka", QDate(2026, 12, 18)},
        {"UTC", "UTC", QDate(2026, 12, 17)},
        {"Asia/Dubai", "Asia/Dubai", QDate(2026, 12, 17)},
        {"", "Asia/Dhaka", QDate(2026, 12, 18)},
        {"Mars/Olympus", "Asia/Dhaka", QDate(2026, 12, 18)},
    };
    for (const auto& k : cases) {
        BusinessDay::setZoneId(QString::fromLatin1(k.named));
        EXPECT_EQ(BusinessDay::zoneId(), QString::fromLatin1(k.zone)) << k.named;
        EXPECT_EQ(BusinessDay::dayOf(utc("2026-12-17T18:30:00Z")), k.dayAt1830Utc) << k.named;
    }
}

TEST_F(BusinessDayTest, APickedDateAndAWallTimeReadAsTheyWereMeant)
{
    for (const char* zone : {"UTC", "America/New_York", "Asia/Tokyo", "Asia/Dhaka"}) {
        const test::ScopedTimeZone machine(zone);
        // The calendar's 17 December is the machine's midnight of it, whatever that is in Dhaka.
        EXPECT_EQ(BusinessDay::dayOf(BusinessDay::pickerValue(QDate(2026, 12, 17))), QDate(2026, 12, 17)) << zone;
        // The server's "2026-12-18T00:30:00" is half past midnight in Dhaka: 18:30 UTC.
        const QDateTime wall = QDateTime::fromString(u"2026-12-18T00:30:00"_s, Qt::ISODate);
        EXPECT_EQ(BusinessDay::fromWallTime(wall).toUTC(), utc("2026-12-17T18:30:00Z")) << zone;
        EXPECT_EQ(BusinessDay::wallTime(utc("2026-12-17T18:30:00Z")).toString(u"yyyy-MM-ddTHH:mm"_s), u"2026-12-18T00:30"_s)
            << zone;
        // A time with its offset stays that moment.
        EXPECT_EQ(BusinessDay::fromWallTime(utc("2026-12-17T18:30:00Z")), utc("2026-12-17T18:30:00Z")) << zone;
        // A kept day is on or after today's from the earliest of its two forms.
        const QDate d(2026, 12, 17);
        EXPECT_LE(BusinessDay::keptFrom(d), BusinessDay::startOf(d)) << zone;
        EXPECT_LE(BusinessDay::keptFrom(d), BusinessDay::pickerValue(d)) << zone;
        EXPECT_GT(BusinessDay::keptFrom(d), BusinessDay::startOf(d.addDays(-1))) << zone;
        EXPECT_GT(BusinessDay::keptFrom(d), BusinessDay::pickerValue(d.addDays(-1))) << zone;
    }
}

} // namespace
} // namespace brovan
