// The staff records made offline reach the server once each, in order, with their
// employee's server id, and come back without overwriting what is still unsent; the
// pay mirrors wait for their employee.
#include "hr_test_env.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_sync_test {

using test::HrTest;
using test::SyncStandIn;
using test::wait;

using HrSyncTest = HrTest;

// Builds a moment in March 2026 in the business day's zone, so the calendar date sent to the
// server does not depend on the machine's own time zone. `at(10)` is 09:00 on 10 March and `at(10,
// 15)` is 15:00 that same day, which is how the tests mark one day twice.
QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0), BusinessDay::zone());
}

// Follows one employee through the whole cycle: queue offline, push, edit again, pull while the
// edit is unsent, push the edit, pull once more. Each stage relies on the server ids and rows left
// by the one before, so the steps cannot be reordered.
TEST_F(HrSyncTest, OfflineEmployeeAttendanceAndLeaveReachTheServerOnceEachWithTheEmployeesId)
{
    const qint64 e = hire(u"Rahim"_s);
    const qint64 mark = wait(hr().markAttendance(at(10), e, u"present"_s));
    const qint64 leave = wait(hr().requestLeave(e, u"sick"_s, at(11), at(12), u"fever"_s));
    wait(hr().approveLeave(leave));

    // Queued without the employee's id (it has none yet); the approval rides on the
    // leave's unsent CREATE.
    const auto q = unsent();
    // Four calls leave three entries: the employee, the mark and the leave, with the approval
    // folded into the last. This is an ASSERT because the lines below index into `q`.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[1].entityType, u"Attendance"_s);
    EXPECT_EQ(q[1].operation, u"CREATE"_s);
    EXPECT_FALSE(payloadOf(q[1]).contains(u"employeeId"_s));
    EXPECT_EQ(payloadOf(q[2]).value(u"status"_s).toString(), u"approved"_s);

    // One push is enough for all three: the employee's server id, gained during this run, has to
    // be filled into the mark and the leave that follow it.
    pushAll();
    const auto employees = standIn.records("/hr/employees");
    const auto marks = standIn.records("/hr/attendance");
    const auto leaves = standIn.records("/hr/leaves");
    ASSERT_EQ(employees.size(), 1u);
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_EQ(leaves.size(), 1u);
    const QString sid = QString::fromStdString(employees[0].id);
    EXPECT_EQ(marks[0].body.value(u"employeeId"_s).toString(), sid);
    EXPECT_EQ(marks[0].body.value(u"date"_s).toString(), u"2026-03-10"_s);
    EXPECT_EQ(leaves[0].body.value(u"employeeId"_s).toString(), sid);
    EXPECT_EQ(leaves[0].body.value(u"status"_s).toString(), u"approved"_s);
    // The local rows take the ids the server gave them; later edits and pulls find their
    // counterpart through these.
    EXPECT_EQ(remoteOf(u"attendances"_s, mark).toStdString(), marks[0].id);
    EXPECT_EQ(remoteOf(u"leave_requests"_s, leave).toStdString(), leaves[0].id);
    EXPECT_TRUE(unsent().empty());

    // A later mark of the day is an edit of the same server record; while it is unsent
    // the server's copy (another device marked "half_day") does not overwrite it.
    wait(hr().markAttendance(at(10, 15), e, u"absent"_s));
    // Starts from the server's current row and changes the status alone, so the next pull brings a
    // conflict in that one field.
    QJsonObject row = standIn.rows("attendance").at(marks[0].id);
    row.insert(u"status"_s, u"half_day"_s);
    standIn.putRow("attendance", marks[0].id, row);
    pullAll();
    // The pull brings back the device's own records, which must be matched to the rows already
    // here; a count of 2 would mean a record was inserted again beside its original.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employees"_s), 1);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances"_s), 1);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM leave_requests"_s), 1);
    EXPECT_EQ(value(u"SELECT status FROM attendances"_s).toString(), u"absent"_s);

    pushAll();
    // The second push changes the existing record, so the server still holds one mark for the day.
    EXPECT_EQ(standIn.records("/hr/attendance").size(), 1u);
    EXPECT_EQ(standIn.record(marks[0].id)->body.value(u"status"_s).toString(), u"absent"_s);
    // With nothing left unsent the server's copy may be applied again, and it now agrees with the
    // device; the leave's status and reason survive the round trip too.
    pullAll();
    EXPECT_EQ(value(u"SELECT status FROM attendances"_s).toString(), u"absent"_s);
    EXPECT_EQ(value(u"SELECT status FROM leave_requests"_s).toString(), u"approved"_s);
    EXPECT_EQ(value(u"SELECT reason FROM leave_requests"_s).toString(), u"fever"_s);
}

TEST_F(HrSyncTest, AnEmployeesDepartmentIsNamedAtPushTimeOnceItHasAServerId)
{
    // Inserted by plain SQL and without a `remote_id`, so the department is known only locally and
    // the first queue entry is the employee's.
    run(u"INSERT INTO departments (name, is_active, is_synced, created_at) VALUES ('Sales', 1, 0, 0)"_s);
    const qint64 dept = number(u"SELECT id FROM departments"_s);
    const qint64 e = hire(u"Karim"_s, dept);
    EXPECT_FALSE(payloadOf(queue().at(0)).contains(u"departmentId"_s));
    // The department reaches the server (another device's write brought its id here).
    run(u"UPDATE departments SET remote_id = 'dep-1' WHERE id = ?"_s, {dept});
    pushAll();
    ASSERT_EQ(standIn.records("/hr/employees").size(), 1u);
    // The queued payload had no department, so this value can only have been looked up when the
    // entry was sent.
    EXPECT_EQ(standIn.records("/hr/employees")[0].body.value(u"departmentId"_s).toString(), u"dep-1"_s);
    EXPECT_FALSE(remoteOf(u"employees"_s, e).isEmpty());
}

TEST_F(HrSyncTest, AMarkWaitsForItsEmployeesCreateAndAnEditIsFilledInToo)
{
    const qint64 e = hire(u"Rahim"_s);
    // Makes the employee's first POST fail with a 503. The test counts on the fault being spent
    // after that one request, since the second push has to succeed.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/employees", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    wait(hr().markAttendance(at(10), e, u"present"_s));
    pushAll();
    EXPECT_TRUE(standIn.records("/hr/attendance").empty()) << "never sent without its employee";
    // The retry creates the employee first and then releases the mark with the new id, both within
    // one push.
    pushAll();
    ASSERT_EQ(standIn.records("/hr/attendance").size(), 1u);
    const QString sid = QString::fromStdString(standIn.records("/hr/employees").at(0).id);
    EXPECT_EQ(standIn.records("/hr/attendance")[0].body.value(u"employeeId"_s).toString(), sid);
}

TEST_F(HrSyncTest, AServerCheckInBesideAnUnsentMarkIsOneRowAndTheMarkStillGoes)
{
    const qint64 e = hire(u"Rahim"_s);
    pushAll();
    const std::string sid = remoteOf(u"employees"_s, e).toStdString();
    pullAll();
    // The mark stays unsent on purpose: the local row has no server id when the check-in arrives.
    wait(hr().markAttendance(at(10), e, u"half_day"_s));
    // Meanwhile the server records the employee's own check-in for the same day.
    standIn.seedWrite("/hr/attendance", "att-9",
        QJsonObject{{u"employeeId"_s, QString::fromStdString(sid)}, {u"date"_s, u"2026-03-10"_s},
            {u"status"_s, u"present"_s}, {u"checkIn"_s, u"09:05"_s}});
    // With no shared id to go by, the two records can only meet on employee and day. The local row
    // takes the id `att-9` but keeps its own status.
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances"_s), 1);
    EXPECT_EQ(value(u"SELECT remote_id FROM attendances"_s).toString(), u"att-9"_s);
    EXPECT_EQ(value(u"SELECT status FROM attendances"_s).toString(), u"half_day"_s) << "the unsent mark stays";

    pushAll();
    // Having taken `att-9`, the mark is sent as a change to that record and not as a second one
    // for the day.
    EXPECT_EQ(standIn.records("/hr/attendance").size(), 1u);
    EXPECT_EQ(standIn.record("att-9")->body.value(u"status"_s).toString(), u"half_day"_s);
    // Marked again: the row the server knows is the one, never blocked.
    run(u"INSERT INTO attendances (employee_id, date, status, is_synced, created_at) VALUES (?, ?, 'present', 0, 0)"_s,
        {e, at(10, 11).toSecsSinceEpoch()});
    // The day now has two local rows, the synced one and the 11:00 one without a server id. The
    // returned id must be that of the row holding `att-9`.
    const qint64 marked = wait(hr().markAttendance(at(10, 16), e, u"absent"_s));
    EXPECT_EQ(remoteOf(u"attendances"_s, marked), u"att-9"_s);
}

TEST_F(HrSyncTest, AdvancesWaitForTheirEmployeeAndTakeItsBengaliName)
{
    // The advance is put before the employee it names, so the pull has to cope with a row whose
    // employee is not there yet. `putRow` takes a table name and snake_case columns, while
    // `seedWrite` takes a route and a camelCase body.
    standIn.putRow("employee_advances", "adv-1",
        QJsonObject{{u"employee_id"_s, u"emp-9"_s}, {u"amount"_s, u"500"_s}, {u"advance_date"_s, u"2026-03-01"_s}});
    standIn.putRow("employees", "emp-9",
        QJsonObject{{u"full_name"_s, u"Rahim"_s}, {u"full_name_bn"_s, u"রহিম"_s}, {u"employee_number"_s, u"E-9"_s}});
    standIn.putRow("statutory_payments", "st-1", QJsonObject{{u"amount"_s, 1200}});
    standIn.putRow("employee_ledger_entries", "wl-1", QJsonObject{{u"employee_id"_s, u"emp-9"_s}, {u"amount"_s, 300}});
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employee_advances"_s), 1);
    EXPECT_EQ(value(u"SELECT employee_name FROM employee_advances"_s).toString(), u"রহিম"_s);
    // The amount was seeded as the string "500" and must still be stored as a number.
    EXPECT_EQ(value(u"SELECT amount FROM employee_advances"_s).toDouble(), 500);
    // The seeded advance carried neither status nor payment method, so these are the defaults
    // filled in on the way; the statutory payment below gets its type and method likewise.
    EXPECT_EQ(value(u"SELECT status || '/' || payment_method FROM employee_advances"_s).toString(), u"active/cash"_s);
    EXPECT_EQ(value(u"SELECT type || '/' || payment_method FROM statutory_payments"_s).toString(), u"tds/bank_transfer"_s);
    // An absent `units` stays NULL, so it cannot be mistaken for a real zero.
    EXPECT_TRUE(value(u"SELECT units FROM employee_ledger_entries"_s).isNull());
    // Nothing may remain parked once the employee has arrived.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM parked_changes"_s), 0);

    // The server removes the advance; a "D" with no id removes nothing.
    standIn.removeRow("employee_advances", "adv-1");
    pullAll();
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employee_advances"_s), 0);
}

TEST_F(HrSyncTest, AServiceBookEditChangesTheServersEmployeeInThatFieldAlone)
{
    // Fills many fields besides the edited one, so that a push which blanks, drops or reformats
    // any of them shows up in the comparison at the end.
    const QJsonObject full{{u"employeeNumber"_s, u"E-1"_s}, {u"fullName"_s, u"Rahim"_s}, {u"fullNameBn"_s, u"রহিম"_s},
        {u"nid"_s, u"1990"_s}, {u"mobile"_s, u"017"_s}, {u"email"_s, u"r@x.bd"_s}, {u"departmentId"_s, u"dep-1"_s},
        {u"designation"_s, u"Cashier"_s}, {u"joinDate"_s, u"2025-01-01"_s}, {u"employmentType"_s, u"permanent"_s},
        {u"payType"_s, u"monthly"_s}, {u"payRate"_s, 15000}, {u"basicSalary"_s, 15000}, {u"houseRentAllowance"_s, 6000},
        {u"medicalAllowance"_s, 1500}, {u"transportAllowance"_s, 1000}, {u"bankAccountNumber"_s, u"0112"_s},
        {u"mobileBankingNumber"_s, u"018"_s}, {u"mobileBankingMethod"_s, u"bkash"_s}, {u"taxId"_s, u"T-9"_s},
        {u"photoUrl"_s, u"/p.jpg"_s}, {u"bloodGroup"_s, u"B+"_s}, {u"emergencyContactName"_s, u"Karim"_s},
        {u"emergencyContactPhone"_s, u"019"_s}, {u"presentAddress"_s, u"Mirpur"_s}, {u"permanentAddress"_s, u"Bogura"_s},
        {u"dateOfBirth"_s, u"1990-05-06"_s}, {u"gender"_s, u"male"_s}, {u"fatherName"_s, u"Abdul"_s},
        {u"motherName"_s, u"Amina"_s}, {u"probationEndDate"_s, u"2025-04-01"_s}, {u"contractEndDate"_s, u"2027-01-01"_s},
        {u"status"_s, u"active"_s}};
    // The server holds the department the employee names (a pulled employee waits for it).
    standIn.seedWrite("/hr/departments", "dep-1", QJsonObject{{u"name"_s, u"Sales"_s}, {u"isActive"_s, true}});
    standIn.seedWrite("/hr/employees", "emp-1", full);
    pullAll();
    const qint64 id = number(u"SELECT id FROM employees WHERE remote_id = 'emp-1'"_s);
    ASSERT_GT(id, 0);
    // Only the field assigned here counts as a change; the ones left unset must not reach the
    // server as empty values.
    EmployeesCompanion change;
    change.presentAddress = std::optional<QString>(u"Savar"_s);
    wait(hr().updateServiceBook(id, change));
    pushAll();
    const QJsonObject after = standIn.record("emp-1")->body;
    QJsonObject expected = full;
    expected.insert(u"presentAddress"_s, u"Savar"_s);
    expected.insert(u"id"_s, u"emp-1"_s);
    EXPECT_EQ(test::differingKeys(expected, after), QStringList{}) << "only the edited field moved";
}

// A decision on a leave request and a mark of a day change the server's records in the
// fields they set alone (a rejection's reason included); what the device does not
// hold a form for (check-in times, working hours) stays as the server had it.
TEST_F(HrSyncTest, ALeaveDecisionAndADaysMarkChangeTheServersRecordsInTheirFieldsAlone)
{
    standIn.seedWrite("/hr/employees", "emp-1", QJsonObject{{u"employeeNumber"_s, u"E-1"_s}, {u"fullName"_s, u"Rahim"_s},
        {u"joinDate"_s, u"2025-01-01"_s}, {u"employmentType"_s, u"permanent"_s}, {u"status"_s, u"active"_s}});
    // `totalDays` counts both ends: 10, 11 and 12 March make 3.
    const QJsonObject leave{{u"employeeId"_s, u"emp-1"_s}, {u"leaveType"_s, u"annual"_s}, {u"startDate"_s, u"2026-03-10"_s},
        {u"endDate"_s, u"2026-03-12"_s}, {u"totalDays"_s, 3}, {u"reason"_s, u"wedding"_s}, {u"status"_s, u"pending"_s}};
    const QJsonObject mark{{u"employeeId"_s, u"emp-1"_s}, {u"date"_s, u"2026-03-09"_s}, {u"status"_s, u"present"_s},
        {u"checkIn"_s, u"09:05"_s}, {u"checkOut"_s, u"17:10"_s}, {u"workingHours"_s, 8}, {u"remarks"_s, u"gate"_s}};
    standIn.seedWrite("/hr/leaves", "lv-1", leave);
    standIn.seedWrite("/hr/attendance", "att-1", mark);
    pullAll();
    const qint64 employee = number(u"SELECT id FROM employees WHERE remote_id = 'emp-1'"_s);
    const qint64 request = number(u"SELECT id FROM leave_requests WHERE remote_id = 'lv-1'"_s);
    ASSERT_GT(request, 0);

    wait(hr().rejectLeave(request, u"stock count week"_s));
    // 14:00 on the 9th falls on the day of the pulled mark, so the existing row is changed
    // although the times differ.
    wait(hr().markAttendance(at(9, 14), employee, u"half_day"_s));
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM attendances"_s), 1) << "the server's row of the day is marked";
    pushAll();
    EXPECT_TRUE(unsent().empty());

    QJsonObject expected = leave;
    expected.insert(u"id"_s, u"lv-1"_s);
    expected.insert(u"status"_s, u"rejected"_s);
    expected.insert(u"rejectionReason"_s, u"stock count week"_s);
    EXPECT_EQ(test::differingKeys(expected, standIn.record("lv-1")->body), QStringList{});
    // The check-in, check-out, working hours and remarks remain in the expected record as seeded,
    // so losing one in the push would be listed as a difference.
    expected = mark;
    expected.insert(u"id"_s, u"att-1"_s);
    expected.insert(u"status"_s, u"half_day"_s);
    EXPECT_EQ(test::differingKeys(expected, standIn.record("att-1")->body), QStringList{});
}

} // namespace hr_sync_test
} // namespace brovan
