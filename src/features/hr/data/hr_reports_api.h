#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <vector>

namespace brovan {

struct SalaryRegisterRow {
    QString employeeNumber, name, department;
    double gross = 0, netSalary = 0;
};
struct SalaryRegisterDto {
    std::vector<SalaryRegisterRow> rows;
    double gross = 0, netSalary = 0, incomeTax = 0, providentFund = 0;
    static SalaryRegisterDto fromJson(const QJsonObject& o);
};

struct DisbursementRow {
    QString name, account;
    double amount = 0;
};
struct DisbursementGroup {
    QString label;
    // The translation key of a label the server did not give: a report kept on screen
    // names the group again in the page's language when that changes.
    QString labelKey;
    std::vector<DisbursementRow> rows;
    double total = 0;
};
struct DisbursementDto {
    std::vector<DisbursementGroup> groups;
    double grandTotal = 0;
    static DisbursementDto fromJson(const QJsonObject& o);
    // A group without "labelBn": "bank", "mobile" and "cash" by name, any other key as it is.
    static QString fallbackLabel(const QString& key);
    // The translation key behind fallbackLabel (empty: the key is shown as it is).
    static QString fallbackLabelKey(const QString& key);
};

struct MusterRollEmployee {
    QString name, employeeNumber;
    double present = 0, absent = 0, onLeave = 0; // days keep their fractions
};
struct MusterRollDto {
    qint64 workingDays = 0;
    std::vector<MusterRollEmployee> employees;
    static MusterRollDto fromJson(const QJsonObject& o);
};

struct DepartmentCostRow {
    QString department;
    // The translation key of the row without a department ("other"), for the same reason.
    QString departmentKey;
    double gross = 0, employerPf = 0;
};
struct DepartmentCostDto {
    std::vector<DepartmentCostRow> rows;
    double gross = 0, net = 0;
    static DepartmentCostDto fromJson(const QJsonObject& o);
};

struct HeadcountRow {
    qint64 month = 0, opening = 0, joined = 0, left = 0, closing = 0;
};
struct HeadcountDto {
    std::vector<HeadcountRow> rows;
    qint64 joined = 0, left = 0, closing = 0;
    double attritionRate = 0;
    static HeadcountDto fromJson(const QJsonObject& o);
};

// The five HR reports the server computes, each read once per fetch (bodies must be
// objects; nested lists and objects of the wrong kind fail; numbers are lenient).
class HrReportsApi {
public:
    QCoro::Task<SalaryRegisterDto> salaryRegister(QString periodId) const;
    QCoro::Task<DisbursementDto> disbursement(QString periodId) const;
    QCoro::Task<MusterRollDto> musterRoll(int month, int year) const;
    QCoro::Task<DepartmentCostDto> departmentCost(int months) const;
    QCoro::Task<HeadcountDto> headcount(int year) const;
};

} // namespace brovan
