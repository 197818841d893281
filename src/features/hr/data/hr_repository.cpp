/*
 * Writes employees, attendance marks and leave requests to the local database and queues each
 * change for the server. HrService turns form values into companions and hands them to
 * HrRepository, whose coroutines run the static write functions as database jobs. A write function
 * stores the row and queues a payload built from the stored row rather than from the caller's
 * input. Row and queue entry share one transaction, so neither is kept without the other. Payloads
 * name employees and departments by server id and give days in the business calendar. Screens read
 * the same tables through live queries.
 */
#include "features/hr/data/hr_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/calendar_days.h"
#include "features/hr/data/hr_payload.h"
#include "features/hr/data/hr_watch.h"
#include "platform/platform.h"

#include <QJsonValue>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_repository {

// These texts are the entity types of the queue entries. hasUnsentCreate looks entries up by the
// same text, so a CREATE queued under another spelling would not be found.
const QString kEmployee = u"Employee"_s;
const QString kAttendance = u"Attendance"_s;
const QString kLeave = u"LeaveRequest"_s;

// A date that is not set leaves its key out of the payload.
void putDate(QJsonObject& p, const QString& key, const std::optional<QDateTime>& v)
{
    if (v)
        p.insert(key, HrRepository::isoDate(*v));
}

// The employee's optional texts and days, by the keys the server knows them under.
const std::pair<QString, std::optional<QString> Employee::*> kEmployeeTexts[] = {
    {u"fullNameBn"_s, &Employee::fullNameBn},
    {u"nid"_s, &Employee::nid},
    {u"mobile"_s, &Employee::mobile},
    {u"email"_s, &Employee::email},
    {u"designation"_s, &Employee::designation},
    {u"bankAccountNumber"_s, &Employee::bankAccountNumber},
    {u"mobileBankingNumber"_s, &Employee::mobileBankingNumber},
    {u"mobileBankingMethod"_s, &Employee::mobileBankingMethod},
    {u"taxId"_s, &Employee::taxId},
    {u"photoUrl"_s, &Employee::photoUrl},
    {u"bloodGroup"_s, &Employee::bloodGroup},
    {u"emergencyContactName"_s, &Employee::emergencyContactName},
    {u"emergencyContactPhone"_s, &Employee::emergencyContactPhone},
    {u"presentAddress"_s, &Employee::presentAddress},
    {u"permanentAddress"_s, &Employee::permanentAddress},
    {u"gender"_s, &Employee::gender},
    {u"fatherName"_s, &Employee::fatherName},
    {u"motherName"_s, &Employee::motherName},
};
// These go through putDate and therefore isoDate, so the server receives a plain day without a
// time.
const std::pair<QString, std::optional<QDateTime> Employee::*> kEmployeeDates[] = {
    {u"dateOfBirth"_s, &Employee::dateOfBirth},
    {u"probationEndDate"_s, &Employee::probationEndDate},
    {u"contractEndDate"_s, &Employee::contractEndDate},
};

// The new employee's optional texts and the columns they are stored in.
const std::pair<std::optional<QString> NewEmployee::*, Value<std::optional<QString>> EmployeesCompanion::*>
    kNewEmployeeTexts[] = {
        {&NewEmployee::fullNameBn, &EmployeesCompanion::fullNameBn},
        {&NewEmployee::nid, &EmployeesCompanion::nid},
        {&NewEmployee::mobile, &EmployeesCompanion::mobile},
        {&NewEmployee::email, &EmployeesCompanion::email},
        {&NewEmployee::designation, &EmployeesCompanion::designation},
        {&NewEmployee::bankAccountNumber, &EmployeesCompanion::bankAccountNumber},
        {&NewEmployee::mobileBankingNumber, &EmployeesCompanion::mobileBankingNumber},
        {&NewEmployee::mobileBankingMethod, &EmployeesCompanion::mobileBankingMethod},
    };

// Stores a row as new, inside the caller's open transaction, and queues its CREATE: the
// local id and the server id are the database's and the server's to give, never the
// caller's.
template <class Table, class Companion, class Payload>
qint64 insertAsNew(DbConnection& tx, Companion row, const QString& entityType, Payload&& payload)
{
    row.id = Value<qint64>();
    row.remoteId = Value<std::optional<QString>>();
    // The payload callback receives the stored row type, not the companion, so it can include the
    // local id's row as the database holds it.
    return insertAndQueueCreate<Table>(tx, row, entityType, payload);
}

} // namespace hr_repository

using namespace hr_repository;
using namespace hr_payload;

QString HrRepository::isoDate(const QDateTime& t)
{
    // The day is the business day, not the machine's local date, so the text sent agrees with the
    // day used by dayBounds. Month and day are padded with zeros: the fifth of March 2024 becomes
    // "2024-03-05".
    const QDate d = BusinessDay::dayOf(t);
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::pair<qint64, qint64> HrRepository::dayBounds(const QDateTime& t)
{
    const QDate d = BusinessDay::dayOf(t);
    // Both values are seconds since the epoch, the unit the date columns are compared in. The
    // queries here use them as a half-open range, date >= first and date < second, so an instant
    // on the boundary belongs to one day only.
    return {BusinessDay::startOf(d).toSecsSinceEpoch(), BusinessDay::endOf(d).toSecsSinceEpoch()};
}

QJsonObject HrRepository::employeePayload(DbConnection& c, const Employee& e)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, e.remoteId);
    p.insert(u"fullName"_s, e.fullName);
    // The server does not know local ids, so the department is looked up through the given
    // connection. Inside a write that is the transaction itself, which also sees its own changes.
    putServerId(p, u"departmentId"_s, SyncHelpers::departmentRemoteId(c, e.departmentId));
    p.insert(u"joinDate"_s, isoDate(e.joinDate));
    p.insert(u"employmentType"_s, e.employmentType);
    p.insert(u"basicSalary"_s, e.basicSalary);
    // Zero allowances leave their keys out, while basicSalary above is sent whatever its value.
    if (e.houseRentAllowance != 0)
        p.insert(u"houseRentAllowance"_s, e.houseRentAllowance);
    if (e.medicalAllowance != 0)
        p.insert(u"medicalAllowance"_s, e.medicalAllowance);
    if (e.transportAllowance != 0)
        p.insert(u"transportAllowance"_s, e.transportAllowance);
    // A further optional text needs only a new pair in kEmployeeTexts. One that is not set is left
    // out, but an empty one is sent.
    for (const auto& [key, text] : kEmployeeTexts)
        putText(p, key, e.*text);
    for (const auto& [key, date] : kEmployeeDates)
        putDate(p, key, e.*date);
    return p;
}

QJsonObject HrRepository::attendancePayload(DbConnection& c, const Attendance& a)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, a.remoteId);
    // The employee is named by server id, looked up from the local id that the row stores.
    putServerId(p, u"employeeId"_s, SyncHelpers::employeeRemoteId(c, a.employeeId));
    p.insert(u"date"_s, isoDate(a.date));
    p.insert(u"status"_s, a.status);
    putText(p, u"checkIn"_s, a.checkIn);
    putText(p, u"checkOut"_s, a.checkOut);
    putText(p, u"remarks"_s, a.remarks);
    return p;
}

QJsonObject HrRepository::leavePayload(DbConnection& c, const LeaveRequest& l)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, l.remoteId);
    putServerId(p, u"employeeId"_s, SyncHelpers::employeeRemoteId(c, l.employeeId));
    p.insert(u"leaveType"_s, l.leaveType);
    // Only the first and last day are sent. The day count stored with the request stays out of the
    // payload.
    p.insert(u"startDate"_s, isoDate(l.startDate));
    p.insert(u"endDate"_s, isoDate(l.endDate));
    putText(p, u"reason"_s, l.reason);
    p.insert(u"status"_s, l.status);
    // A rejection's reason goes with it: held only here, the server would never learn it.
    putText(p, u"rejectionReason"_s, l.rejectionReason);
    return p;
}

qint64 HrRepository::writeEmployee(DbConnection& c, const EmployeesCompanion& employee)
{
    // The function opens its own transaction, so a caller holding just a connection still gets the
    // row and its queue entry together or neither.
    return c.transaction([&](DbConnection& tx) {
        EmployeesCompanion row = employee;
        // Set here whatever the caller passed, because a new employee has not reached the server
        // yet.
        row.isSynced = false;
        return insertAsNew<EmployeesTable>(
            tx, std::move(row), kEmployee, [&tx](const Employee& stored) { return employeePayload(tx, stored); });
    });
}

// Keeps one mark per employee and business day: the first call for a day inserts, later calls
// change the row already there and return its id. The employee id and the date must be set in
// `mark`, since both are read without a check; a status that is not set becomes "present".
qint64 HrRepository::writeMark(DbConnection& c, const AttendancesCompanion& mark)
{
    return c.transaction([&](DbConnection& tx) {
        const qint64 employeeId = mark.employeeId.value();
        const auto [from, to] = dayBounds(mark.date.value());
        // A mark is kept at the start of its business day, where a day from the server is
        // kept: a day picked on the calendar arrives as the machine's midnight, which on a
        // machine east of the company's zone lies before that day begins.
        const QDateTime markDay = QDateTime::fromSecsSinceEpoch(from);
        // The sort expression is 0 for a row with a server id and 1 for one without, so rows the
        // server knows come first and the lowest id decides among equals. With row 4 lacking a
        // server id and row 9 having one, row 9 is chosen.
        const auto day = tx.select(AttendancesTable(),
            u"WHERE employee_id = ? AND date >= ? AND date < ? ORDER BY (remote_id IS NULL OR remote_id = ''), id"_s,
            {employeeId, from, to});
        // Only employee, day and status are taken from the mark. Check-in, check-out and remarks
        // are not set here, so marking a day again does not overwrite those already stored.
        AttendancesCompanion values;
        values.employeeId = employeeId;
        values.date = markDay;
        values.status = mark.status.present() ? mark.status.value() : u"present"_s;
        qint64 id = 0;
        bool create = false;
        if (day.empty()) {
            id = tx.insert(AttendancesCompanion::insert(employeeId, markDay, values));
            create = true;
        } else {
            // The server's row first, when there are two: its id is what both will carry.
            id = day.front().id;
            tx.update(values, u"id = ?"_s, {id});
            const bool known = day.front().remoteId && !day.front().remoteId->isEmpty();
            // A row the server has never had and whose CREATE was discarded gets one again.
            create = !known && !hasUnsentCreate(tx, kAttendance, id);
        }
        // The row is read again because the payload also needs columns that `values` does not
        // carry, such as the check-in time and the server id.
        const Attendance stored = tx.selectOne(AttendancesTable(), u"WHERE id = ?"_s, {id});
        // A new row queues a CREATE. An existing one queues an UPDATE if it has a server id or its
        // CREATE still waits, and a CREATE if it has neither.
        if (create)
            SyncHelpers::enqueueCreate(tx, kAttendance, id, attendancePayload(tx, stored));
        else
            SyncHelpers::enqueueUpdate(tx, kAttendance, id, attendancePayload(tx, stored));
        return id;
    });
}

qint64 HrRepository::writeLeaveRequest(DbConnection& c, const LeaveRequestsCompanion& request)
{
    return c.transaction([&](DbConnection& tx) {
        // The payload is built inside the transaction, so the employee's server id is looked up in
        // the same state the request is stored in.
        return insertAsNew<LeaveRequestsTable>(
            tx, request, kLeave, [&tx](const LeaveRequest& stored) { return leavePayload(tx, stored); });
    });
}

void HrRepository::writeLeaveStatus(DbConnection& c, qint64 id, const QString& status, const std::optional<QString>& reason)
{
    c.transaction([&](DbConnection& tx) {
        LeaveRequestsCompanion values;
        values.status = status;
        // Without a reason the column is not set, so a reason stored earlier is left alone.
        if (reason)
            values.rejectionReason = storedText(reason);
        tx.update(values, u"id = ?"_s, {id});
        // Read after the update, so the queued payload is the whole request with its new status
        // and not only the changed fields.
        const LeaveRequest stored = tx.selectOne(LeaveRequestsTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueUpdate(tx, kLeave, id, leavePayload(tx, stored));
    });
}

// `changes` is taken by value because protected columns are blanked in it before it is written;
// the caller's copy stays as it was.
void HrRepository::writeServiceBook(DbConnection& c, qint64 employeeId, EmployeesCompanion changes)
{
    c.transaction([&](DbConnection& tx) {
        // The sync columns belong to the engine; the id, leaving date and creation time
        // are never the form's to write.
        changes.id = Value<qint64>();
        changes.remoteId = Value<std::optional<QString>>();
        changes.terminateDate = Value<std::optional<QDateTime>>();
        changes.createdAt = Value<QDateTime>();
        // Marks the employee as differing from the server's copy, in the same transaction that
        // queues the UPDATE.
        changes.isSynced = false;
        const Employee stored = tx.selectOne(EmployeesTable(), u"WHERE id = ?"_s, {employeeId});
        tx.update(changes, u"id = ?"_s, {stored.id});
        // `stored` still holds the values from before the update, so a second read is needed for
        // the payload to carry the new ones.
        const Employee now = tx.selectOne(EmployeesTable(), u"WHERE id = ?"_s, {employeeId});
        SyncHelpers::enqueueUpdate(tx, kEmployee, employeeId, employeePayload(tx, now));
    });
}

QCoro::Task<qint64> HrRepository::createEmployee(EmployeesCompanion employee) const
{
    // The companion is captured by copy, because the job runs on the database worker and must not
    // refer to this call's own parameter.
    return m_db->transaction([employee](DbConnection& c) { return writeEmployee(c, employee); });
}

QCoro::Task<qint64> HrRepository::markAttendance(AttendancesCompanion mark) const
{
    return m_db->transaction([mark](DbConnection& c) { return writeMark(c, mark); });
}

QCoro::Task<qint64> HrRepository::createLeaveRequest(LeaveRequestsCompanion request) const
{
    return m_db->transaction([request](DbConnection& c) { return writeLeaveRequest(c, request); });
}

QCoro::Task<void> HrRepository::updateLeaveStatus(qint64 id, QString status, std::optional<QString> rejectionReason) const
{
    return m_db->transaction([=](DbConnection& c) { writeLeaveStatus(c, id, status, rejectionReason); });
}

QCoro::Task<void> HrRepository::updateServiceBook(qint64 employeeId, EmployeesCompanion changes) const
{
    return m_db->transaction([=](DbConnection& c) { writeServiceBook(c, employeeId, changes); });
}

LiveQuery<std::vector<Department>>* HrRepository::watchDepartments(QObject* parent) const
{
    // Inactive departments are left out. The id breaks ties between equal names, which keeps the
    // order stable from one refresh to the next.
    return m_db->watch(DepartmentsTable(), u"WHERE is_active = 1 ORDER BY name, id"_s, {}, parent);
}

LiveQuery<std::vector<Employee>>* HrRepository::watchEmployees(std::optional<QString> status, QObject* parent) const
{
    return hr_watch::rowsWhere(*m_db, EmployeesTable(), u"status", status, u"ORDER BY full_name, id"_s, parent);
}

LiveQuery<std::vector<Attendance>>* HrRepository::watchAttendanceForDate(QDateTime date, QObject* parent) const
{
    // These are the bounds writeMark uses. It stores a mark at the first of them, which the range
    // includes, so a mark shows up under the day it was made for.
    const auto [from, to] = dayBounds(date);
    return m_db->watch(AttendancesTable(), u"WHERE date >= ? AND date < ? ORDER BY id"_s, {from, to}, parent);
}

LiveQuery<std::vector<LeaveRequest>>* HrRepository::watchLeaveRequests(std::optional<QString> status, QObject* parent) const
{
    // Newest requests come first, and the higher id leads when two were created at the same
    // moment.
    return hr_watch::rowsWhere(
        *m_db, LeaveRequestsTable(), u"status", status, u"ORDER BY created_at DESC, id DESC"_s, parent);
}

QString HrService::employeeNumber(qint64 nowMs)
{
    return u"EMP-"_s + QString::number(nowMs).mid(7);
}

double HrService::totalDays(const QDateTime& start, const QDateTime& end)
{
    // Both ends count: a leave from the 10th to the 12th is three calendar days, whatever
    // the hours given and whether the clock changes in between.
    return double(calendarDaysBetween(start, end)) + 1.0;
}

EmployeesCompanion HrService::companionOf(const NewEmployee& v, const QString& number)
{
    EmployeesCompanion rest;
    rest.employmentType = v.employmentType;
    rest.joinDate = v.joinDate;
    rest.basicSalary = v.basicSalary;
    rest.houseRentAllowance = v.houseRentAllowance;
    rest.medicalAllowance = v.medicalAllowance;
    rest.transportAllowance = v.transportAllowance;
    // An employee without a department leaves the column unset rather than writing a value to it.
    if (v.departmentId)
        rest.departmentId = v.departmentId;
    // Each pair links a form field to its column through member pointers, so one loop copies them
    // all. A text that was not given leaves its column unset; a given one goes through storedText
    // first.
    for (const auto& [given, column] : kNewEmployeeTexts)
        if (v.*given)
            rest.*column = storedText(v.*given);
    return EmployeesCompanion::insert(number, v.fullName, rest);
}

QCoro::Task<qint64> HrService::createEmployee(NewEmployee values) const
{
    return m_repo.createEmployee(companionOf(values, employeeNumber(Platform::clock().nowMs())));
}

QCoro::Task<qint64> HrService::markAttendance(QDateTime date, qint64 employeeId, QString status) const
{
    AttendancesCompanion rest;
    rest.status = status;
    // Marking the same employee twice on one day does not add a second row: the repository finds
    // the first mark, changes its status and returns the same id.
    return m_repo.markAttendance(AttendancesCompanion::insert(employeeId, date, rest));
}

QCoro::Task<qint64> HrService::requestLeave(
    qint64 employeeId, QString leaveType, QDateTime start, QDateTime end, std::optional<QString> reason) const
{
    LeaveRequestsCompanion rest;
    if (reason)
        rest.reason = storedText(reason);
    // The day count is worked out once, here, and stored with the request. No status is set, so
    // the payload takes whatever status the stored row has.
    return m_repo.createLeaveRequest(
        LeaveRequestsCompanion::insert(employeeId, leaveType, start, end, totalDays(start, end), rest));
}

QCoro::Task<void> HrService::approveLeave(qint64 id) const
{
    // No reason is passed, so an approval writes the status alone.
    return m_repo.updateLeaveStatus(id, u"approved"_s);
}

QCoro::Task<void> HrService::rejectLeave(qint64 id, std::optional<QString> reason) const
{
    // The reason is optional: without one the request is still rejected and its reason column is
    // not touched.
    return m_repo.updateLeaveStatus(id, u"rejected"_s, reason);
}

QCoro::Task<void> HrService::updateServiceBook(qint64 employeeId, EmployeesCompanion changes) const
{
    // The form's changes can be passed on whole, since writeServiceBook blanks the columns a form
    // may not write.
    return m_repo.updateServiceBook(employeeId, changes);
}

} // namespace brovan
