#pragma once

#include "features/hr/data/hr_money.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

// One payroll period as the server lists it (a monthly run or a bonus run).
struct PayrollPeriodDto {
    QString id;
    int year = 0;
    int month = 0;
    QString status;
    double totalGross = 0;
    double totalDeductions = 0;
    double totalNet = 0;
    bool isPosted() const { return status == QStringLiteral("approved") || status == QStringLiteral("paid"); }
    bool isReversed() const { return status == QStringLiteral("reversed"); }
    // "year" and "month" must be numbers (a fraction is cut); the rest is read leniently.
    static PayrollPeriodDto fromJson(const QJsonObject& o);
    QVariantMap toVariant() const;
};

// One employee's line of a period.
struct PayrollItemDto {
    QString id;
    QString employeeId;
    QString employeeName;   // the employee's name and Bengali name, both kept: the page
    QString employeeNameBn; // picks one when it shows the line (see withPageName)
    double providentFund = 0;
    double otherAllowances = 0;
    double otherDeductions = 0;
    double netSalary = 0;
    static PayrollItemDto fromJson(const QJsonObject& o);
    QVariantMap toVariant() const;
};

struct PayrollPeriodDetailDto {
    PayrollPeriodDto period;
    std::vector<PayrollItemDto> items;
    static PayrollPeriodDetailDto fromJson(const QJsonObject& o);
    QVariantMap toVariant() const;
};

using PayslipLine = HrMoney::LabelledAmount;

struct PayslipDto {
    int year = 0;
    int month = 0;
    QString status;
    QString employeeName;
    QString employeeNameBn;
    QString employeeNumber;
    QString designation;
    QString department;
    std::vector<PayslipLine> earnings;
    std::vector<PayslipLine> deductions;
    double netSalary = 0;
    QList<QPair<QString, qint64>> attendance; // in the server's order
    double workingDays = 0;
    double payableDays = 0;
    // `attendanceOrder`: the attendance names in the order of the answer's text.
    static PayslipDto fromJson(const QJsonObject& o, const QStringList& attendanceOrder = {});
    // The lines of "earnings" or "deductions" by the fixed key table: zero amounts are
    // left out, but gross salary and total deductions always show when sent.
    static std::vector<PayslipLine> lines(const QJsonValue& v, bool earnings);
    QVariantMap toVariant() const;
};

// The line correction: only the figures given are sent.
struct PayrollItemChange {
    std::optional<double> otherAllowances;
    std::optional<double> otherDeductions;
    std::optional<double> providentFund;
    QJsonObject body() const;
};

// The server's payroll ("/hr/payroll"). Generate, bonus, pay and reverse are money
// writes: each carries a client request id kept, with its body, until the server
// answers (keyed by action and month or period), so a lost answer is sent again as it
// went and never makes a second run or a second payment.
class PayrollApi {
public:
    QCoro::Task<std::vector<PayrollPeriodDto>> listPeriods() const;
    QCoro::Task<PayrollPeriodDetailDto> getPeriod(QString id) const;
    QCoro::Task<PayrollPeriodDto> generate(int year, int month) const;
    QCoro::Task<PayrollPeriodDto> bonus(int year, int month, double percentOfBasic, std::optional<double> minServiceMonths,
        QString notes) const;
    QCoro::Task<> approve(QString id) const;
    QCoro::Task<> pay(QString id, QString paymentMethod) const;
    QCoro::Task<> reverse(QString id, std::optional<QString> reason) const;
    QCoro::Task<> deletePeriod(QString id) const;
    QCoro::Task<> updateItem(QString itemId, PayrollItemChange change) const;
    QCoro::Task<PayslipDto> payslip(QString periodId, QString employeeId) const;

    QCoro::Task<> periodWrite(QString id, QString key, QString action, QJsonObject body, QString doneStatus) const;
    static QJsonObject bonusBody(int year, int month, double percentOfBasic, std::optional<double> minServiceMonths,
        const QString& notes);
    static QString generateKey(int year, int month);
    static QString bonusKey(int year, int month);
    static QString payKey(const QString& periodId);
    static QString reverseKey(const QString& periodId);
};

// A payroll line's or payslip's map with "employeeName" in the page's language, from the
// "fullName" and "fullNameBn" it keeps: the maps are kept across a switch of language.
QVariantMap withPageName(QVariantMap m);

} // namespace brovan

Q_DECLARE_METATYPE(brovan::PayslipDto)
