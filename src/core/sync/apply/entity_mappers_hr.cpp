// Employees, departments, attendance and leave from the server's change log.

#include "core/database/db_connection.h"
#include "core/sync/apply/entity_mappers.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/sync_exceptions.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::mappers {

using namespace mapper;

int upsertEmployee(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const QJsonValue payRate = row.value(u"payRate"_s);
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"employee_number"_s, textOr(firstOf(row, {u"employeeNumber", u"employeeCode"}), QString()));
    v.set(u"full_name"_s, textOr(row.value(u"fullName"_s), QString()));
    v.set(u"mobile"_s, text(firstOf(row, {u"mobile", u"phone"})));
    for (const auto& [key, column] : {std::pair{u"fullNameBn"_s, u"full_name_bn"_s}, {u"nid"_s, u"nid"_s},
             {u"email"_s, u"email"_s}, {u"designation"_s, u"designation"_s}, {u"payType"_s, u"pay_type"_s},
             {u"bankAccountNumber"_s, u"bank_account_number"_s}, {u"mobileBankingNumber"_s, u"mobile_banking_number"_s},
             {u"mobileBankingMethod"_s, u"mobile_banking_method"_s}, {u"taxId"_s, u"tax_id"_s},
             {u"photoUrl"_s, u"photo_url"_s}, {u"bloodGroup"_s, u"blood_group"_s},
             {u"emergencyContactName"_s, u"emergency_contact_name"_s},
             {u"emergencyContactPhone"_s, u"emergency_contact_phone"_s}, {u"presentAddress"_s, u"present_address"_s},
             {u"permanentAddress"_s, u"permanent_address"_s}, {u"gender"_s, u"gender"_s},
             {u"fatherName"_s, u"father_name"_s}, {u"motherName"_s, u"mother_name"_s}})
        v.set(column, text(row.value(key)));
    if (const auto join = dateNowOrKeep(row.value(u"joinDate"_s)))
        v.set(u"join_date"_s, *join);
    v.set(u"employment_type"_s, textOr(row.value(u"employmentType"_s), u"permanent"_s));
    v.set(u"pay_rate"_s, isAbsent(payRate) ? QVariant() : QVariant(coerceNum(payRate)));
    v.set(u"basic_salary"_s, coerceNum(row.value(u"basicSalary"_s)));
    v.set(u"house_rent_allowance"_s, coerceNum(row.value(u"houseRentAllowance"_s)));
    v.set(u"medical_allowance"_s, coerceNum(row.value(u"medicalAllowance"_s)));
    v.set(u"transport_allowance"_s, coerceNum(row.value(u"transportAllowance"_s)));
    v.set(u"date_of_birth"_s, date(row.value(u"dateOfBirth"_s)));
    v.set(u"probation_end_date"_s, date(row.value(u"probationEndDate"_s)));
    v.set(u"contract_end_date"_s, date(row.value(u"contractEndDate"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"active"_s));
    v.set(u"is_synced"_s, true);
    const auto t = cx.locate(u"employees"_s, *sid, {u"Employee"_s});
    if (t.skip)
        return 0;
    cx.write(u"employees"_s, t.id, v);
    return 1;
}

int upsertDepartment(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const auto t = cx.locate(u"departments"_s, *sid, {u"Department"_s});
    if (t.skip)
        return 0;
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"name"_s, textOr(row.value(u"name"_s), QString()));
    v.set(u"name_bn"_s, text(row.value(u"nameBn"_s)));
    v.set(u"is_active"_s, isNotFalse(row.value(u"isActive"_s)));
    v.set(u"is_synced"_s, true);
    cx.write(u"departments"_s, t.id, v);
    return 1;
}

namespace {

qint64 employeeOrPark(MapperContext& cx, const QString& table, const QString& sid, const QJsonObject& row)
{
    const auto employee = cx.resolve(u"employees"_s, row.value(u"employeeId"_s));
    if (!employee)
        throw UnappliableChangeException(table + u' ' + sid + u": employee "_s + refText(row.value(u"employeeId"_s))
            + u" not in local DB yet"_s);
    return *employee;
}

} // namespace

int upsertAttendance(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const qint64 employee = employeeOrPark(cx, u"attendance"_s, *sid, row);
    const auto t = cx.locate(u"attendances"_s, *sid, {u"Attendance"_s});
    if (t.skip)
        return 0;
    const QJsonValue hours = row.value(u"workingHours"_s);
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"employee_id"_s, employee);
    v.set(u"date"_s, dateOrNow(row.value(u"date"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"present"_s));
    v.set(u"check_in"_s, text(row.value(u"checkIn"_s)));
    v.set(u"check_out"_s, text(row.value(u"checkOut"_s)));
    v.set(u"working_hours"_s, isAbsent(hours) ? QVariant() : QVariant(coerceNum(hours)));
    v.set(u"remarks"_s, text(firstOf(row, {u"remarks", u"notes"})));
    v.set(u"is_synced"_s, true);
    cx.write(u"attendances"_s, t.id, v);
    return 1;
}

int upsertLeaveRequest(MapperContext& cx, const QJsonObject& row)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid)
        return 0;
    const qint64 employee = employeeOrPark(cx, u"leave_requests"_s, *sid, row);
    const auto t = cx.locate(u"leave_requests"_s, *sid, {u"LeaveRequest"_s});
    if (t.skip)
        return 0;
    const QVariant start = dateOrNow(row.value(u"startDate"_s));
    const QVariant end = date(row.value(u"endDate"_s));
    MappedValues v;
    v.set(u"remote_id"_s, *sid);
    v.set(u"employee_id"_s, employee);
    v.set(u"leave_type"_s, textOr(row.value(u"leaveType"_s), u"casual"_s));
    v.set(u"start_date"_s, start);
    v.set(u"end_date"_s, end.isNull() ? start : end);
    v.set(u"total_days"_s, coerceNum(row.value(u"totalDays"_s)));
    v.set(u"reason"_s, text(row.value(u"reason"_s)));
    v.set(u"status"_s, textOr(row.value(u"status"_s), u"pending"_s));
    v.set(u"rejection_reason"_s, text(row.value(u"rejectionReason"_s)));
    v.set(u"is_synced"_s, true);
    cx.write(u"leave_requests"_s, t.id, v);
    return 1;
}

} // namespace brovan::mappers
