// Employees, departments, attendance and leave from the server's change log, as column
// maps run by the generic applier (column_maps.h).

#include "core/database/db_connection.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/entity_mappers.h"


using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

namespace {

using colmap::Read;

const colmap::TableMap kEmployeesMap{u"employees", u"employees",
    {
        {u"employee_number", {u"employeeNumber", u"employeeCode"}, Read::TextOr, u""},
        {u"full_name", {u"fullName"}, Read::TextOr, u""},
        {u"mobile", {u"mobile", u"phone"}},
        {u"full_name_bn", {u"fullNameBn"}},
        {u"nid", {u"nid"}},
        {u"email", {u"email"}},
        {u"designation", {u"designation"}},
        // Parks like any parent while the department has not arrived: stored without it,
        // the edit form would open on no department and the next save would drop it.
        {u"department_id", {u"departmentId"}, Read::ParentOrNull, u"departments", u"department"},
        {u"pay_type", {u"payType"}},
        {u"bank_account_number", {u"bankAccountNumber"}},
        {u"mobile_banking_number", {u"mobileBankingNumber"}},
        {u"mobile_banking_method", {u"mobileBankingMethod"}},
        {u"tax_id", {u"taxId"}},
        {u"photo_url", {u"photoUrl"}},
        {u"blood_group", {u"bloodGroup"}},
        {u"emergency_contact_name", {u"emergencyContactName"}},
        {u"emergency_contact_phone", {u"emergencyContactPhone"}},
        {u"present_address", {u"presentAddress"}},
        {u"permanent_address", {u"permanentAddress"}},
        {u"gender", {u"gender"}},
        {u"father_name", {u"fatherName"}},
        {u"mother_name", {u"motherName"}},
        {u"join_date", {u"joinDate"}, Read::DateNowOrKeep},
        {u"employment_type", {u"employmentType"}, Read::TextOr, u"permanent"},
        {u"pay_rate", {u"payRate"}, Read::NumberOrNull},
        {u"basic_salary", {u"basicSalary"}, Read::Number},
        {u"house_rent_allowance", {u"houseRentAllowance"}, Read::Number},
        {u"medical_allowance", {u"medicalAllowance"}, Read::Number},
        {u"transport_allowance", {u"transportAllowance"}, Read::Number},
        {u"date_of_birth", {u"dateOfBirth"}, Read::Date},
        {u"probation_end_date", {u"probationEndDate"}, Read::Date},
        {u"contract_end_date", {u"contractEndDate"}, Read::Date},
        {u"status", {u"status"}, Read::TextOr, u"active"},
    },
    {u"Employee"}};

const colmap::TableMap kDepartmentsMap{u"departments", u"departments",
    {
        {u"name", {u"name"}, Read::TextOr, u""},
        {u"name_bn", {u"nameBn"}},
        {u"is_active", {u"isActive"}, Read::FlagNotFalse},
    },
    {u"Department"}};

// A server row of an employee's day that a mark made here, not yet known to the
// server, already stands for: the server keeps one row per employee and day, so the
// two are one record and are stored once.
std::optional<qint64> adoptDayRow(MapperContext& cx, const MappedValues& v)
{
    const QVariant at = v.get(u"date"_s);
    if (!at.isValid() || at.isNull())
        return std::nullopt;
    const auto [from, to] = colmap::localDayOf(at.toLongLong());
    // No server id and an empty one, each a seek of the remote_id index (in id order
    // there): one query over both is answered through a sorted temporary table.
    std::optional<qint64> first;
    for (const QString& sql : {u"SELECT id FROM attendances WHERE remote_id IS NULL AND employee_id = ? AND date >= ? "
                               u"AND date < ? ORDER BY id LIMIT 1"_s,
             u"SELECT id FROM attendances WHERE remote_id = '' AND employee_id = ? AND date >= ? AND date < ? "
             u"ORDER BY id LIMIT 1"_s}) {
        const QVariant id = cx.connection().scalar(sql, {v.get(u"employee_id"_s), from, to});
        if (id.isValid() && !id.isNull() && (!first || id.toLongLong() < *first))
            first = id.toLongLong();
    }
    return first;
}

const colmap::TableMap kAttendanceMap{u"attendance", u"attendances",
    {
        {u"employee_id", {u"employeeId"}, Read::Parent, u"employees", u"employee"},
        {u"date", {u"date"}, Read::DateOrNow},
        {u"status", {u"status"}, Read::TextOr, u"present"},
        {u"check_in", {u"checkIn"}},
        {u"check_out", {u"checkOut"}},
        {u"working_hours", {u"workingHours"}, Read::NumberOrNull},
        {u"remarks", {u"remarks", u"notes"}},
    },
    {u"Attendance"}, adoptDayRow};

void leaveEndsOnStart(MapperContext&, std::optional<qint64>, MappedValues& v)
{
    if (v.get(u"end_date"_s).isNull())
        v.set(u"end_date"_s, v.get(u"start_date"_s));
}

const colmap::TableMap kLeaveMap{u"leave_requests", u"leave_requests",
    {
        {u"employee_id", {u"employeeId"}, Read::Parent, u"employees", u"employee"},
        {u"leave_type", {u"leaveType"}, Read::TextOr, u"casual"},
        {u"start_date", {u"startDate"}, Read::DateOrNow},
        {u"end_date", {u"endDate"}, Read::Date},
        {u"total_days", {u"totalDays"}, Read::Number},
        {u"reason", {u"reason"}},
        {u"status", {u"status"}, Read::TextOr, u"pending"},
        {u"rejection_reason", {u"rejectionReason"}},
    },
    {u"LeaveRequest"}, nullptr, leaveEndsOnStart};

int appliedHrMap(MapperContext& cx, const colmap::TableMap& map, const QJsonObject& row)
{
    return colmap::apply(cx, map, row) ? 1 : 0;
}

} // namespace

int upsertEmployee(MapperContext& cx, const QJsonObject& row)
{
    return appliedHrMap(cx, kEmployeesMap, row);
}

int upsertDepartment(MapperContext& cx, const QJsonObject& row)
{
    return appliedHrMap(cx, kDepartmentsMap, row);
}

int upsertAttendance(MapperContext& cx, const QJsonObject& row)
{
    return appliedHrMap(cx, kAttendanceMap, row);
}

int upsertLeaveRequest(MapperContext& cx, const QJsonObject& row)
{
    return appliedHrMap(cx, kLeaveMap, row);
}

} // namespace brovan::mappers
