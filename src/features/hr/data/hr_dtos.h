#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

// The HR records the server answers with, read once through the shared JSON readers:
// texts in their text form, amounts leniently, dates as ISO texts. A record the server
// gave no "id" has an empty id, and the mirrors never store it (no row under a made-up
// server id).
//
// Each writes itself back in the change log's key form (`record`): the local mirrors
// read both roads through the one column map of their table.

// One salary advance.
struct AdvanceDto {
    QString id;
    QString employeeId;
    QString employeeName; // the nested employee's Bengali name, else its name
    QDateTime advanceDate; // now when absent or unreadable
    double amount = 0;
    double recoveredAmount = 0;
    double instalmentAmount = 0;
    QString status = QStringLiteral("active");
    QString paymentMethod = QStringLiteral("cash");
    std::optional<QString> notes;

    static AdvanceDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
};

// One wage-ledger entry: an earning or a withdrawal (advancePortion: the part paid ahead).
struct WageEntryDto {
    QString id;
    QString employeeId;
    QString type = QStringLiteral("earning");
    QDateTime entryDate; // now when absent or unreadable
    double amount = 0;
    double advancePortion = 0;
    std::optional<double> units;
    std::optional<double> rate;
    std::optional<QDateTime> periodStart;
    std::optional<QDateTime> periodEnd;
    std::optional<QString> paymentMethod;
    std::optional<QString> notes;

    static WageEntryDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
    // What record() holds under the key (Undefined where it holds nothing), without
    // building the object: a ledger refresh hands thousands of entries to the mirror.
    QJsonValue recordValue(QStringView key) const;
};

// A worker's wage ledger as the server lists it: the "entries" that are objects, in order.
// The answer's "balance" is not kept (the balances come from their own list).
struct WageLedgerDto {
    QList<WageEntryDto> entries;

    static WageLedgerDto fromJson(const QJsonObject& o);
};

// One ledger worker with the balance of the ledger: above 0 owed to the worker, below 0
// paid ahead. "lastEarned" and "lastTaken" of the server's row are not kept.
struct WageBalanceDto {
    QString employeeId;
    QString employeeNumber;
    QString name;
    QString payType;
    double payRate = 0;
    double balance = 0;

    static WageBalanceDto fromJson(const QJsonObject& o);
};

// The answer to a payout: what was paid and the part of it paid beyond the earnings.
struct WithdrawResultDto {
    double amount = 0;
    double asAdvance = 0;

    static WithdrawResultDto fromJson(const QJsonObject& o);
};

// One TDS or provident-fund deposit.
struct StatutoryPaymentDto {
    QString id;
    QString type = QStringLiteral("tds");
    QDateTime paymentDate; // now when absent or unreadable
    double amount = 0;
    QString paymentMethod = QStringLiteral("bank_transfer");
    std::optional<QString> challanNumber;
    std::optional<QString> periodLabel;
    std::optional<QString> notes;

    static StatutoryPaymentDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
};

// One performance review; without "employeeName" the employee's number names it.
struct ReviewDto {
    QString id;
    QString employeeId;
    QString employeeName;
    QString period;
    qint64 kpiScore = 0; // cut toward zero
    qint64 rating = 0;
    QString status = QStringLiteral("draft");
    std::optional<QString> reviewerName;
    std::optional<QString> strengths;
    std::optional<QString> improvements;

    static ReviewDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
};

// One job applicant.
struct ApplicantDto {
    QString id;
    QString name;
    QString position;
    QString status = QStringLiteral("applied");
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> resumeUrl;
    std::optional<QString> notes;
    std::optional<double> expectedSalary;

    static ApplicantDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
};

// One training record.
struct TrainingDto {
    QString id;
    QString employeeId;
    QString employeeName;
    QString title;
    double durationHours = 0;
    double cost = 0;
    QString status = QStringLiteral("planned");
    std::optional<QString> provider;
    std::optional<QString> notes;
    std::optional<QDateTime> trainingDate;

    static TrainingDto fromJson(const QJsonObject& o);
    QJsonObject record() const;
};

// The DTOs of a list's object members, in order.
template <typename Dto>
QList<Dto> dtosOf(const QList<QJsonObject>& objects)
{
    QList<Dto> out;
    out.reserve(objects.size());
    for (const QJsonObject& o : objects)
        out.append(Dto::fromJson(o));
    return out;
}

} // namespace brovan
