#pragma once

#include "core/network/json_read.h"
#include "features/hr/data/hr_money.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class HrConfigApi;

// How every HR answer is read: the envelope is unwrapped, an object answer of another
// kind fails with a JsonFormatError, a list answer of another kind is empty, list members
// that are not objects are skipped, texts are the value's text form ("null" when the
// field has no fallback), numbers go through hrNum.
namespace HrRead {
// The text form of a member; absent or null give the fallback.
QString text(const QJsonObject& o, const QString& key, const QString& fallback = QStringLiteral("null"));
std::optional<QString> textOrNone(const QJsonObject& o, const QString& key);
// A count map (status -> days): each value read as a number and cut toward zero; the
// server's order is kept.
QList<QPair<QString, qint64>> counts(const QJsonValue& v, const QString& what);
// A date member through the shared date reader; now when it is absent or unreadable.
QDateTime dateOrNow(const QJsonObject& o, const QString& key);
// A list answer's object members, each read as a Dto, in order.
template <class Dto>
std::vector<Dto> listOf(const QJsonValue& unwrapped)
{
    std::vector<Dto> out;
    if (unwrapped.isArray())
        for (const QJsonObject& o : JsonRead::objects(unwrapped.toArray()))
            out.push_back(Dto::fromJson(o));
    return out;
}
} // namespace HrRead

struct SalaryRevisionDto {
    QString id;
    QDateTime effectiveDate;
    double previousGross = 0;
    double newGross = 0;
    std::optional<QString> reason;
    static SalaryRevisionDto fromJson(const QJsonObject& o);
};

using SettlementLine = HrMoney::LabelledAmount;

struct FinalSettlementDto {
    std::vector<SettlementLine> lines;
    double netPayable = 0;
    static FinalSettlementDto fromJson(const QJsonObject& o);
};

struct LinkedUserDto {
    QString id;
    QString email;
    QString fullName;
    bool isActive = true;
    // None for a body that is not an object or has no id.
    static std::optional<LinkedUserDto> fromJson(const QJsonValue& unwrapped);
};

struct LeaveBalanceDto {
    QString leaveType;
    double entitled = 0;
    double remaining = 0;
    bool accrued = false;
    static LeaveBalanceDto fromJson(const QJsonObject& o);
    static std::vector<LeaveBalanceDto> listOf(const QJsonValue& unwrapped);
};

struct MyPayslipDto {
    qint64 year = 0;
    qint64 month = 0;
    QString status;
    double net = 0;
};

// The signed-in user's own HR record.
struct MyHrDto {
    QString id;
    QString name;
    QString designation;
    QList<QPair<QString, qint64>> attendance;
    std::vector<LeaveBalanceDto> leaveBalance;
    std::vector<MyPayslipDto> payslips;
    static MyHrDto fromJson(const QJsonValue& unwrapped);
};

// The employee linked to the signed-in user.
struct MyHrProfile {
    QString id;
    QString name;
    static MyHrProfile fromJson(const QJsonValue& unwrapped);
};

struct AttendanceSummaryDto {
    QList<QPair<QString, qint64>> summary;
    static AttendanceSummaryDto fromJson(const QJsonValue& unwrapped);
};

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

// The server's employee operations that have no local-first path. Failures are the
// client's own ApiError (screens show hrErrorMessage).
class HrEmployeeApi {
public:
    QCoro::Task<> updateEmployee(QString id, QJsonObject fields) const;
    QCoro::Task<> terminate(QString id, QDate date) const;
    QCoro::Task<std::vector<SalaryRevisionDto>> salaryHistory(QString id) const;
    QCoro::Task<FinalSettlementDto> finalSettlement(QString id) const;
    // Detaches the login linked to the employee.
    QCoro::Task<> linkUser(QString id) const;
    QCoro::Task<std::optional<LinkedUserDto>> linkedUser(QString id) const;
    QCoro::Task<MyHrDto> me() const;
    QCoro::Task<> applyLeave(QString employeeId, QString leaveType, QDate start, QDate end,
        std::optional<QString> reason) const;

    static QJsonObject leaveBody(const QString& employeeId, const QString& leaveType, QDate start, QDate end,
        const std::optional<QString>& reason);
};

// Self check-in and check-out, and the employee linked to the signed-in user.
class AttendanceApi {
public:
    QCoro::Task<> checkIn(QString employeeId, QString date, QString checkIn, std::optional<GeoPosition> position) const;
    QCoro::Task<> checkOut(QString employeeId, QString date, QString checkIn, QString checkOut) const;
    // None when the server answers 404: the user is linked to no employee.
    QCoro::Task<std::optional<MyHrProfile>> myProfile() const;

    static QJsonObject checkInBody(const QString& employeeId, const QString& date, const QString& checkIn,
        const std::optional<GeoPosition>& position);
    static QJsonObject checkOutBody(const QString& employeeId, const QString& date, const QString& checkIn,
        const QString& checkOut);
};

class HrAttendanceExtrasApi {
public:
    QCoro::Task<std::vector<LeaveBalanceDto>> leaveBalance(QString employeeId, int year) const;
    QCoro::Task<AttendanceSummaryDto> summary(QString employeeId, int month, int year) const;
};

// Calls the server, then refreshes the held values the write changed; a failed call
// refreshes nothing and its error goes through unchanged.
class HrEmployeeActions {
public:
    QCoro::Task<> updateEmployee(QString remoteId, QJsonObject fields) const;
    QCoro::Task<> terminate(QString employeeId, QDate date) const;
    QCoro::Task<> linkUser(QString employeeId) const;
    QCoro::Task<> applyLeave(QString employeeId, QString leaveType, QDate start, QDate end,
        std::optional<QString> reason) const;
    // The shifts and holidays of the HR configuration.
    QCoro::Task<> createShift(QString name, QString startTime, QString endTime, int graceMinutes) const;
    QCoro::Task<> deleteShift(QString id) const;
    QCoro::Task<> setShiftActive(QString id, bool active) const;
    QCoro::Task<> addHoliday(QDate date, QString name) const;
    QCoro::Task<> deleteHoliday(QString id, int year) const;

private:
    HrEmployeeApi _api() const { return {}; }
    HrConfigApi _config() const;
};

// The shown names of attendance statuses and leave types; any other value is given back.
QString attendanceStatusLabel(const QString& status);
QString leaveTypeLabel(const QString& leaveType);

} // namespace brovan

Q_DECLARE_METATYPE(brovan::FinalSettlementDto)
Q_DECLARE_METATYPE(std::vector<brovan::SalaryRevisionDto>)
Q_DECLARE_METATYPE(std::optional<brovan::LinkedUserDto>)
Q_DECLARE_METATYPE(brovan::MyHrDto)
Q_DECLARE_METATYPE(std::vector<brovan::LeaveBalanceDto>)
Q_DECLARE_METATYPE(brovan::AttendanceSummaryDto)
