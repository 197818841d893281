// The local writes of the staff records: one row per employee and day, the outbox
// payloads, leave days, and writes that change only what they were given.
#include "hr_test_env.h"

#include "core/database/database_error.h"
#include "core/utils/business_day.h"
#include "features/hr/providers/hr_provider.h"
#include "support/scoped_time_zone.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_repository_test {

using test::HrTest;
using test::spinUntil;
using test::wait;

using HrRepositoryTest = HrTest;

// A mark is an upsert keyed by employee and business day, and what it queues depends on the row it
// finds: an unsent row keeps its pending CREATE, while one the server knows gets an UPDATE.
TEST_F(HrRepositoryTest, MarksKeepOneRowPerEmployeeAndDayAndLeaveTheNextDayAlone)
{
    const qint64 e = hire(u"Rahim"_s);
    // The next day's row sits exactly at its midnight, with a check-in the server sent.
    const QDateTime nextMidnight = BusinessDay::startOf(QDate(2026, 3, 11));
    // Written by raw SQL and already synced, so this row adds nothing to the queue and any entry
    // for it later comes from a mark.
    run(u"INSERT INTO attendances (employee_id, date, status, check_in, remote_id, is_synced, created_at) "
        u"VALUES (?, ?, 'present', '09:02', 'att-1', 1, 0)"_s,
        {e, nextMidnight.toSecsSinceEpoch()});
    const qint64 first = wait(hr().markAttendance(QDateTime(QDate(2026, 3, 10), QTime(8, 0), BusinessDay::zone()), e, u"present"_s));
    // 08:00 and 23:59 fall within one business day, so the second mark must find the first one's
    // row and return its id.
    const qint64 again = wait(hr().markAttendance(QDateTime(QDate(2026, 3, 10), QTime(23, 59), BusinessDay::zone()), e, u"absent"_s));
    EXPECT_EQ(first, again);
    // One row for 10 March plus the seeded one for 11 March; a day range that included its end
    // would have hit the seeded row instead.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances"_s), 2);
    // Filtered by type because hiring queues an entry of its own.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'Attendance'"_s), 1)
        << "the second mark rides on the unsent CREATE";
    EXPECT_EQ(payloadOf(unsent().back()).value(u"status"_s).toString(), u"absent"_s);

    // 01:00 on 11 March resolves to the row stored at 00:00. The mark gives no check-in, so the
    // server's 09:02 has to survive both in the row and in the payload.
    const qint64 next = wait(hr().markAttendance(nextMidnight.addSecs(3600), e, u"half_day"_s));
    EXPECT_EQ(remoteOf(u"attendances"_s, next), u"att-1"_s);
    EXPECT_EQ(value(u"SELECT check_in FROM attendances WHERE id = ?"_s, {next}).toString(), u"09:02"_s);
    const auto update = unsent().back();
    EXPECT_EQ(update.operation, u"UPDATE"_s);
    EXPECT_EQ(payloadOf(update).value(u"remoteId"_s).toString(), u"att-1"_s);
    EXPECT_EQ(payloadOf(update).value(u"checkIn"_s).toString(), u"09:02"_s);
    // The date is written in the company's zone: this midnight is 18:00 UTC on 10 March, so a UTC
    // date would name the day before.
    EXPECT_EQ(payloadOf(update).value(u"date"_s).toString(), u"2026-03-11"_s);
}

// On a machine east of the company's zone (Tokyo, UTC+9; the company in Dhaka, UTC+6)
// a day picked on the calendar is Tokyo's midnight, 21:00 of the day before in Dhaka.
// The mark still belongs to the picked day: the day's list shows it, a second mark
// that day changes it instead of adding a row, and it is sent with that date.
TEST_F(HrRepositoryTest, ADayPickedEastOfTheCompanysZoneKeepsOneMarkOnThatDay)
{
    // Must precede the picked time below, which names no zone and so takes the machine's.
    const test::ScopedTimeZone machine("Asia/Tokyo");
    const qint64 e = hire(u"Rahim"_s);
    const QDateTime picked(QDate(2026, 3, 10), QTime(0, 0));
    const qint64 first = wait(hr().markAttendance(picked, e, u"present"_s));
    const qint64 again = wait(hr().markAttendance(picked, e, u"absent"_s));
    EXPECT_EQ(first, again);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances"_s), 1);
    EXPECT_EQ(payloadOf(unsent().back()).value(u"date"_s).toString(), u"2026-03-10"_s);
    QObject owner;
    auto* day = repo().watchAttendanceForDate(picked, &owner);
    // The stream fills asynchronously, and front() on an empty list is undefined, hence the two
    // asserts before the status is read.
    ASSERT_TRUE(spinUntil([&] { return day->isReady(); }));
    ASSERT_EQ(day->value().size(), 1u);
    EXPECT_EQ(day->value().front().status, u"absent"_s);
}

TEST_F(HrRepositoryTest, PayloadsCarryWhatIsSetAndLeaveCountsWholeDays)
{
    const qint64 e = hire(u"Rahim"_s);
    // The first queue entry is the hire's CREATE. Fields without a value are left out of it
    // altogether, not sent as null or zero.
    const QJsonObject p = payloadOf(queue().at(0));
    EXPECT_EQ(p.value(u"basicSalary"_s).toDouble(), 15000);
    EXPECT_EQ(p.value(u"joinDate"_s).toString(), u"2026-01-05"_s);
    for (const char16_t* k : {u"houseRentAllowance", u"medicalAllowance", u"transportAllowance", u"remoteId", u"mobile",
             u"departmentId", u"employeeNumber", u"status"})
        EXPECT_FALSE(p.contains(QString::fromUtf16(k))) << QString::fromUtf16(k).toStdString();
    // The number is generated and stored locally, yet the payload above leaves it out.
    EXPECT_TRUE(value(u"SELECT employee_number FROM employees"_s).toString().startsWith(u"EMP-"_s));
    // The number comes from the last six digits of the value: 1767225600123 gives 600123.
    EXPECT_EQ(HrService::employeeNumber(1767225600123), u"EMP-600123"_s);

    // Both ends count: 10, 11 and 12 March make 3. Dividing elapsed time fails in the 2009 case,
    // where ten days less an hour is 239 hours, or 9 whole days, giving 10 instead of 11.
    EXPECT_EQ(HrService::totalDays(QDateTime(QDate(2026, 3, 10), QTime(9, 0), BusinessDay::zone()), QDateTime(QDate(2026, 3, 12), QTime(9, 0), BusinessDay::zone())), 3);
    EXPECT_EQ(HrService::totalDays(QDateTime(QDate(2026, 3, 10), QTime(9, 0), BusinessDay::zone()), QDateTime(QDate(2026, 3, 10), QTime(17, 0), BusinessDay::zone())), 1);
    // Calendar days, whatever the hours and the clock: Dhaka's 19 June 2009 had 23 hours.
    EXPECT_EQ(HrService::totalDays(QDate(2009, 6, 15).startOfDay(), QDate(2009, 6, 25).startOfDay()), 11);
    // Sixteen hours, but two calendar dates.
    EXPECT_EQ(HrService::totalDays(QDateTime(QDate(2026, 3, 10), QTime(17, 0), BusinessDay::zone()), QDateTime(QDate(2026, 3, 11), QTime(9, 0), BusinessDay::zone())), 2);

    const qint64 leave = wait(hr().requestLeave(e, u"casual"_s, QDateTime(QDate(2026, 3, 10), QTime(9, 0), BusinessDay::zone()),
        QDateTime(QDate(2026, 3, 12), QTime(9, 0), BusinessDay::zone())));
    // Set behind the repository's back, so the payload can carry this reason only if it is built
    // from the stored row.
    run(u"UPDATE leave_requests SET rejection_reason = 'busy season' WHERE id = ?"_s, {leave});
    // No reason given means the stored one is left alone, not cleared.
    wait(hr().rejectLeave(leave, std::nullopt));
    EXPECT_EQ(value(u"SELECT rejection_reason FROM leave_requests"_s).toString(), u"busy season"_s);
    const QJsonObject lp = payloadOf(unsent().back());
    EXPECT_EQ(lp.value(u"status"_s).toString(), u"rejected"_s);
    EXPECT_EQ(lp.value(u"rejectionReason"_s).toString(), u"busy season"_s) << "the kept reason goes with the decision";
    // The day count stays local: it is stored as 3 below but not sent.
    EXPECT_FALSE(lp.contains(u"totalDays"_s));
    EXPECT_FALSE(lp.contains(u"employeeId"_s)) << "the employee has no server id yet";
    EXPECT_EQ(value(u"SELECT total_days FROM leave_requests"_s).toDouble(), 3);
}

TEST_F(HrRepositoryTest, AServiceBookEditWritesOnlyItsColumnsAndAMissingRowQueuesNothing)
{
    const qint64 e = hire(u"Rahim"_s);
    run(u"UPDATE employees SET remote_id = 'emp-7', is_synced = 1, mobile = '017', blood_group = 'B+' WHERE id = ?"_s, {e});
    // With the hire's CREATE still queued, the edit could merge into it and the count of one below
    // would prove nothing.
    run(u"DELETE FROM sync_queues"_s);
    EmployeesCompanion change;
    change.bloodGroup = std::optional<QString>(u"O+"_s);
    wait(hr().updateServiceBook(e, change));
    // In SQL, joining with a NULL yields NULL, so a column wiped by the edit would spoil the whole
    // string. The final 0 shows the row is marked unsynced again.
    EXPECT_EQ(value(u"SELECT blood_group || '/' || mobile || '/' || remote_id || '/' || is_synced FROM employees"_s)
                  .toString(),
        u"O+/017/emp-7/0"_s);
    ASSERT_EQ(unsent().size(), 1u);
    EXPECT_EQ(payloadOf(unsent()[0]).value(u"remoteId"_s).toString(), u"emp-7"_s);
    // Neither id exists. The writes must throw instead of passing silently, and the unchanged
    // count afterwards shows they queued nothing.
    EXPECT_THROW(wait(hr().updateServiceBook(e + 100, change)), DatabaseError);
    EXPECT_THROW(wait(hr().approveLeave(999)), DatabaseError);
    EXPECT_EQ(unsent().size(), 1u);
}

TEST_F(HrRepositoryTest, TheEmployeeStreamsFollowWritesByStatusAndName)
{
    // Hired out of alphabetical order, so sorting by id would not pass for sorting by name.
    hire(u"Zia"_s);
    const qint64 b = hire(u"Anis"_s);
    run(u"UPDATE employees SET status = 'terminated' WHERE id = ?"_s, {b});
    hire(u"Mina"_s);
    auto* all = HrProviders::employeesStreamProvider(std::nullopt);
    auto* active = HrProviders::employeesStreamProvider(u"active"_s);
    EXPECT_EQ(all, HrProviders::employeesStreamProvider(std::nullopt)) << "one query per key";
    // Waits for three rows because a stream may be ready before it has caught up with the writes.
    ASSERT_TRUE(spinUntil([&] { return all->isReady() && active->isReady() && all->value().size() == 3; }));
    EXPECT_EQ(all->value().front().fullName, u"Anis"_s);
    ASSERT_EQ(active->value().size(), 2u);
    EXPECT_EQ(active->value().front().fullName, u"Mina"_s);
    // Babu sorts before Mina, so the open stream must both grow and reorder.
    hire(u"Babu"_s);
    EXPECT_TRUE(spinUntil([&] { return active->value().size() == 3 && active->value().front().fullName == u"Babu"_s; }));
}

} // namespace hr_repository_test
} // namespace brovan
