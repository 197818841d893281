#pragma once

#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The staff register, attendance and leave of this device, written local first. Each
// write is its row and its outbox entry in one transaction. References travel as
// server ids: a parent without one yet is left out when queued and filled in at push
// time, the entry waiting meanwhile (hrParentsResolver).
class HrRepository {
public:
    explicit HrRepository(AppDatabase& db) : m_db(&db) { }

    QCoro::Task<qint64> createEmployee(EmployeesCompanion employee) const;
    // The employee's one row of the date's calendar day gets the status; a day without
    // a row gets one, queued as a CREATE (the server keeps one row per employee and day
    // and answers its id). Where two rows exist anyway (a server check-in beside a mark
    // made here), the one the server knows is marked.
    QCoro::Task<qint64> markAttendance(AttendancesCompanion mark) const;
    QCoro::Task<qint64> createLeaveRequest(LeaveRequestsCompanion request) const;
    // The status always, the rejection reason only when given (it stays local). An id
    // with no row fails and queues nothing.
    QCoro::Task<void> updateLeaveStatus(qint64 id, QString status, std::optional<QString> rejectionReason = {}) const;
    // Writes the companion's present columns (never the id, the server id, the
    // terminate date or the creation time) and queues the whole employee payload.
    QCoro::Task<void> updateServiceBook(qint64 employeeId, EmployeesCompanion changes) const;

    // Active departments by name.
    LiveQuery<std::vector<Department>>* watchDepartments(QObject* parent) const;
    // Employees of that status (every one for none), by full name.
    LiveQuery<std::vector<Employee>>* watchEmployees(std::optional<QString> status, QObject* parent) const;
    // The attendance rows of the date's local calendar day, in table order.
    LiveQuery<std::vector<Attendance>>* watchAttendanceForDate(QDateTime date, QObject* parent) const;
    // Leave requests of that status (every one for none), newest first.
    LiveQuery<std::vector<LeaveRequest>>* watchLeaveRequests(std::optional<QString> status, QObject* parent) const;

    // On the worker, inside the caller's transaction.
    static qint64 writeEmployee(DbConnection& c, const EmployeesCompanion& employee);
    static qint64 writeMark(DbConnection& c, const AttendancesCompanion& mark);
    static qint64 writeLeaveRequest(DbConnection& c, const LeaveRequestsCompanion& request);
    static void writeLeaveStatus(DbConnection& c, qint64 id, const QString& status, const std::optional<QString>& reason);
    static void writeServiceBook(DbConnection& c, qint64 employeeId, EmployeesCompanion changes);

    // The outbox payloads, from the rows as stored. A parent's server id is put in when
    // known; the push puts it in otherwise.
    static QJsonObject employeePayload(DbConnection& c, const Employee& e);
    static QJsonObject attendancePayload(DbConnection& c, const Attendance& a);
    static QJsonObject leavePayload(DbConnection& c, const LeaveRequest& l);
    // "yyyy-MM-dd" of the local calendar day.
    static QString isoDate(const QDateTime& t);
    // The local day of t: its midnight and the next (from the calendar, not +24 h).
    static std::pair<qint64, qint64> dayBounds(const QDateTime& t);

private:
    AppDatabase* m_db;
};

// The plain values of a new employee, as a form gives them.
struct NewEmployee {
    QString fullName;
    QString employmentType;
    QDateTime joinDate;
    double basicSalary = 0;
    double houseRentAllowance = 0;
    double medicalAllowance = 0;
    double transportAllowance = 0;
    std::optional<QString> fullNameBn;
    std::optional<QString> nid;
    std::optional<QString> mobile;
    std::optional<QString> email;
    std::optional<qint64> departmentId;
    std::optional<QString> designation;
    std::optional<QString> bankAccountNumber;
    std::optional<QString> mobileBankingNumber;
    std::optional<QString> mobileBankingMethod;
};

// Turns a screen's plain values into rows and hands them to the repository.
class HrService {
public:
    explicit HrService(HrRepository repo) : m_repo(repo) { }

    QCoro::Task<qint64> createEmployee(NewEmployee values) const;
    QCoro::Task<qint64> markAttendance(QDateTime date, qint64 employeeId, QString status) const;
    QCoro::Task<qint64> requestLeave(qint64 employeeId, QString leaveType, QDateTime start, QDateTime end,
        std::optional<QString> reason = {}) const;
    QCoro::Task<void> approveLeave(qint64 id) const;
    QCoro::Task<void> rejectLeave(qint64 id, std::optional<QString> reason) const;
    QCoro::Task<void> updateServiceBook(qint64 employeeId, EmployeesCompanion changes) const;

    // "EMP-" and the clock's milliseconds less their first seven digits.
    static QString employeeNumber(qint64 nowMs);
    // Whole days from start to end (cut toward zero) plus one.
    static double totalDays(const QDateTime& start, const QDateTime& end);
    static EmployeesCompanion companionOf(const NewEmployee& values, const QString& number);

private:
    HrRepository m_repo;
};

} // namespace brovan
