/*
 * Plain value types for a company's shifts, holidays and HR settings, with the calls that fetch
 * and change them. HrConfigApi has no data members, so copies are interchangeable and each call
 * asks the server anew. The defaults in the structs matter: HrSettingsDto::fromJson keeps the
 * weekend default when the server sends none.
 */
#pragma once

#include "core/l10n/page_name.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

struct ShiftDto {
    QString id;
    QString name;
    std::optional<QString> nameBn;
    // Both times must be zero-padded for crossesMidnight: "06:00" after a "22:00" start is
    // overnight, but a "9:00" start would make a "17:00" end look overnight too, as "1" sorts
    // before "9".
    QString startTime;
    QString endTime;
    qint64 graceMinutes = 0;
    qint64 halfDayAfterMinutes = 0;
    bool isDefault = false;
    bool isActive = true;
    // "HH:mm" texts compared as texts: an end at or before the start is overnight.
    bool crossesMidnight() const { return endTime <= startTime; }
    QString label() const { return pageName(name, nameBn); }
    static ShiftDto fromJson(const QJsonObject& o);
};

struct HolidayDto {
    QString id;
    QDateTime date;
    QString name;
    std::optional<QString> nameBn;
    static HolidayDto fromJson(const QJsonObject& o);
};

struct HrSettingsDto {
    // Day numbers as in kWeekdayNames, where 0 is Sunday.
    QList<int> weekendDays{5, 6};
    double pfEmployeeRate = 0;
    double pfEmployerRate = 0;
    bool pfEmployerEnabled = false;
    double otMultiplier = 0;
    double standardHoursPerDay = 0;
    QList<QPair<QString, double>> leaveEntitlements;
    bool enforceLeaveBalance = true;
    double gratuityDaysPerYear = 0;
    double gratuityMinYears = 0;
    bool encashUnusedLeave = false;
    bool taxEnabled = false;
    static HrSettingsDto fromJson(const QJsonValue& unwrapped);
};

// Sunday (0) to Saturday (6), translated now.
QStringList kWeekdayNames();

// The company's shifts, holidays and HR rules on the server.
class HrConfigApi {
public:
    QCoro::Task<std::vector<ShiftDto>> listShifts() const;
    QCoro::Task<ShiftDto> createShift(QString name, QString startTime, QString endTime, int graceMinutes) const;
    // Parameters are taken by value because a coroutine may outlive the caller's own strings.
    QCoro::Task<> updateShift(QString id, QJsonObject fields) const;
    QCoro::Task<> deleteShift(QString id) const;
    QCoro::Task<std::vector<HolidayDto>> listHolidays(int year) const;
    QCoro::Task<HolidayDto> addHoliday(QDate date, QString name) const;
    QCoro::Task<> deleteHoliday(QString id) const;
    QCoro::Task<HrSettingsDto> settings() const;

    static QJsonObject shiftBody(const QString& name, const QString& startTime, const QString& endTime, int graceMinutes);
};

} // namespace brovan

// Outside the namespace and with full names, as the macro specialises a global Qt template; it
// lets these types travel in a QVariant.
Q_DECLARE_METATYPE(std::vector<brovan::ShiftDto>)
Q_DECLARE_METATYPE(std::vector<brovan::HolidayDto>)
Q_DECLARE_METATYPE(brovan::HrSettingsDto)
