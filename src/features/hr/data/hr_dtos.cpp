#include "features/hr/data/hr_dtos.h"

#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <cmath>
#include <span>
#include <variant>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_dtos {

QString text(const QJsonObject& o, QStringView key, const QString& fallback = QString())
{
    return JsonRead::looseTextOrNone(o.value(key)).value_or(fallback);
}

std::optional<QString> optText(const QJsonObject& o, QStringView key)
{
    return JsonRead::looseTextOrNone(o.value(key));
}

QDateTime dateOrNow(const QJsonObject& o, QStringView key)
{
    // The clock only when there is no date: value_or would read it for every record.
    if (auto d = JsonRead::isoDate(o.value(key)))
        return *std::move(d);
    return QDateTime::currentDateTime();
}

// The record's form of the same moment: a day the server sent as a date (a local
// midnight) as that date, which the column map reads back cheaply; any other moment in
// UTC to the millisecond.
QString iso(const QDateTime& t)
{
    if (t.timeSpec() == Qt::LocalTime && t.time() == QTime(0, 0)) {
        // Within years 1 to 9999 the same text as Qt::ISODate, without its formatter.
        const QDate d = t.date();
        return d.year() >= 1 && d.year() <= 9999 ? Fmt::isoDate(d) : d.toString(Qt::ISODate);
    }
    const QDateTime utc = t.toUTC();
    const QDate d = utc.date();
    if (!utc.isValid() || d.year() < 1 || d.year() > 9999)
        return utc.toString(Qt::ISODateWithMs);
    // "yyyy-MM-ddTHH:mm:ss.zzzZ", as Qt::ISODateWithMs writes a UTC moment, with the
    // digits written straight: a ledger of thousands of entries writes one per entry.
    const QTime h = utc.time();
    QString out = Fmt::isoDate(d);
    out.reserve(24);
    const auto two = [&out](int v) {
        out += QChar(u'0' + v / 10);
        out += QChar(u'0' + v % 10);
    };
    out += u'T';
    two(h.hour());
    out += u':';
    two(h.minute());
    out += u':';
    two(h.second());
    out += u'.';
    out += QChar(u'0' + h.msec() / 100);
    two(h.msec() % 100);
    out += u'Z';
    return out;
}

// Each kind of field is read one way, by its type: a text keeps the DTO's default when
// the server sent none, an optional one is none then; an amount is read leniently (0 when
// absent), a count cut toward zero; a date is now when absent or unreadable, an
// optional one none.
void readValue(QString& v, const QJsonObject& o, QStringView key)
{
    v = text(o, key, v);
}
void readValue(std::optional<QString>& v, const QJsonObject& o, QStringView key)
{
    v = optText(o, key);
}
void readValue(double& v, const QJsonObject& o, QStringView key)
{
    v = JsonRead::number(o.value(key));
}
void readValue(qint64& v, const QJsonObject& o, QStringView key)
{
    v = Rounding::truncated(JsonRead::number(o.value(key)));
}
void readValue(std::optional<double>& v, const QJsonObject& o, QStringView key)
{
    v = JsonRead::optionalNumber(o.value(key));
}
void readValue(QDateTime& v, const QJsonObject& o, QStringView key)
{
    v = dateOrNow(o, key);
}
void readValue(std::optional<QDateTime>& v, const QJsonObject& o, QStringView key)
{
    v = JsonRead::isoDate(o.value(key));
}

// The record's form of a value; an optional one that is none is left out (undefined).
QJsonValue recordForm(const QString& v)
{
    return v;
}
QJsonValue recordForm(double v)
{
    return v;
}
QJsonValue recordForm(qint64 v)
{
    return v;
}
QJsonValue recordForm(const QDateTime& v)
{
    return iso(v);
}
template <typename T>
QJsonValue recordForm(const std::optional<T>& v)
{
    return v ? recordForm(*v) : QJsonValue(QJsonValue::Undefined);
}

// One field of a DTO: its key, the same in the server's answer and in the record.
template <typename Dto>
struct Field {
    QStringView key;
    std::variant<QString Dto::*, std::optional<QString> Dto::*, double Dto::*, qint64 Dto::*,
        std::optional<double> Dto::*, QDateTime Dto::*, std::optional<QDateTime> Dto::*>
        member;
    // False where the DTO reads the field itself (from a nested object, or with a fallback).
    bool fromServer = true;
};

// A DTO of the server's answer, its other members left at their defaults.
template <typename Dto>
Dto dtoOf(const QJsonObject& o, std::span<const Field<Dto>> fields)
{
    Dto d;
    for (const Field<Dto>& f : fields)
        if (f.fromServer)
            std::visit([&](auto member) { readValue(d.*member, o, f.key); }, f.member);
    return d;
}

template <typename Dto>
QJsonValue recordValueOf(const Dto& d, const Field<Dto>& f)
{
    // A record the server has not numbered yet carries no "id".
    if (f.key == u"id" && d.id.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return std::visit([&](auto member) { return recordForm(d.*member); }, f.member);
}

template <typename Dto>
QJsonObject recordOf(const Dto& d, std::span<const Field<Dto>> fields)
{
    QJsonObject r;
    for (const Field<Dto>& f : fields)
        if (const QJsonValue v = recordValueOf(d, f); !v.isUndefined())
            r.insert(f.key, v);
    return r;
}

const Field<AdvanceDto> kAdvanceFields[] = {{u"id", &AdvanceDto::id}, {u"employeeId", &AdvanceDto::employeeId},
    {u"employeeName", &AdvanceDto::employeeName, false}, {u"advanceDate", &AdvanceDto::advanceDate},
    {u"amount", &AdvanceDto::amount}, {u"recoveredAmount", &AdvanceDto::recoveredAmount},
    {u"instalmentAmount", &AdvanceDto::instalmentAmount}, {u"status", &AdvanceDto::status},
    {u"paymentMethod", &AdvanceDto::paymentMethod}, {u"notes", &AdvanceDto::notes}};

const Field<WageEntryDto> kWageEntryFields[] = {{u"id", &WageEntryDto::id}, {u"employeeId", &WageEntryDto::employeeId},
    {u"type", &WageEntryDto::type}, {u"entryDate", &WageEntryDto::entryDate}, {u"amount", &WageEntryDto::amount},
    {u"advancePortion", &WageEntryDto::advancePortion}, {u"units", &WageEntryDto::units},
    {u"rate", &WageEntryDto::rate}, {u"periodStart", &WageEntryDto::periodStart},
    {u"periodEnd", &WageEntryDto::periodEnd}, {u"paymentMethod", &WageEntryDto::paymentMethod},
    {u"notes", &WageEntryDto::notes}};

const Field<WageBalanceDto> kWageBalanceFields[] = {{u"employeeId", &WageBalanceDto::employeeId},
    {u"employeeNumber", &WageBalanceDto::employeeNumber}, {u"name", &WageBalanceDto::name},
    {u"payType", &WageBalanceDto::payType}, {u"payRate", &WageBalanceDto::payRate},
    {u"balance", &WageBalanceDto::balance}};

const Field<StatutoryPaymentDto> kStatutoryFields[] = {{u"id", &StatutoryPaymentDto::id},
    {u"type", &StatutoryPaymentDto::type}, {u"paymentDate", &StatutoryPaymentDto::paymentDate},
    {u"amount", &StatutoryPaymentDto::amount}, {u"paymentMethod", &StatutoryPaymentDto::paymentMethod},
    {u"challanNumber", &StatutoryPaymentDto::challanNumber}, {u"periodLabel", &StatutoryPaymentDto::periodLabel},
    {u"notes", &StatutoryPaymentDto::notes}};

const Field<ReviewDto> kReviewFields[] = {{u"id", &ReviewDto::id}, {u"employeeId", &ReviewDto::employeeId},
    {u"employeeName", &ReviewDto::employeeName, false}, {u"period", &ReviewDto::period},
    {u"kpiScore", &ReviewDto::kpiScore}, {u"rating", &ReviewDto::rating}, {u"status", &ReviewDto::status},
    {u"reviewerName", &ReviewDto::reviewerName}, {u"strengths", &ReviewDto::strengths},
    {u"improvements", &ReviewDto::improvements}};

const Field<ApplicantDto> kApplicantFields[] = {{u"id", &ApplicantDto::id}, {u"name", &ApplicantDto::name},
    {u"position", &ApplicantDto::position}, {u"status", &ApplicantDto::status}, {u"phone", &ApplicantDto::phone},
    {u"email", &ApplicantDto::email}, {u"resumeUrl", &ApplicantDto::resumeUrl}, {u"notes", &ApplicantDto::notes},
    {u"expectedSalary", &ApplicantDto::expectedSalary}};

const Field<TrainingDto> kTrainingFields[] = {{u"id", &TrainingDto::id}, {u"employeeId", &TrainingDto::employeeId},
    {u"employeeName", &TrainingDto::employeeName}, {u"title", &TrainingDto::title},
    {u"durationHours", &TrainingDto::durationHours}, {u"cost", &TrainingDto::cost}, {u"status", &TrainingDto::status},
    {u"provider", &TrainingDto::provider}, {u"notes", &TrainingDto::notes},
    {u"trainingDate", &TrainingDto::trainingDate}};

} // namespace hr_dtos

using namespace hr_dtos;

AdvanceDto AdvanceDto::fromJson(const QJsonObject& o)
{
    AdvanceDto d = dtoOf<AdvanceDto>(o, kAdvanceFields);
    const QJsonObject employee = o.value(u"employee"_s).toObject();
    const QString bn = text(employee, u"fullNameBn");
    d.employeeName = bn.isEmpty() ? text(employee, u"fullName") : bn;
    return d;
}

QJsonObject AdvanceDto::record() const
{
    return recordOf<AdvanceDto>(*this, kAdvanceFields);
}

WageEntryDto WageEntryDto::fromJson(const QJsonObject& o)
{
    return dtoOf<WageEntryDto>(o, kWageEntryFields);
}

QJsonObject WageEntryDto::record() const
{
    return recordOf<WageEntryDto>(*this, kWageEntryFields);
}

QJsonValue WageEntryDto::recordValue(QStringView key) const
{
    for (const Field<WageEntryDto>& f : kWageEntryFields)
        if (f.key == key)
            return recordValueOf(*this, f);
    return QJsonValue(QJsonValue::Undefined);
}

WageLedgerDto WageLedgerDto::fromJson(const QJsonObject& o)
{
    return WageLedgerDto{
        dtosOf<WageEntryDto>(JsonRead::objects(JsonRead::listOrEmpty(o.value(u"entries"_s), u"entries"_s)))};
}

WageBalanceDto WageBalanceDto::fromJson(const QJsonObject& o)
{
    return dtoOf<WageBalanceDto>(o, kWageBalanceFields);
}

WithdrawResultDto WithdrawResultDto::fromJson(const QJsonObject& o)
{
    return WithdrawResultDto{JsonRead::number(o.value(u"amount"_s)), JsonRead::number(o.value(u"asAdvance"_s))};
}

StatutoryPaymentDto StatutoryPaymentDto::fromJson(const QJsonObject& o)
{
    return dtoOf<StatutoryPaymentDto>(o, kStatutoryFields);
}

QJsonObject StatutoryPaymentDto::record() const
{
    return recordOf<StatutoryPaymentDto>(*this, kStatutoryFields);
}

ReviewDto ReviewDto::fromJson(const QJsonObject& o)
{
    ReviewDto d = dtoOf<ReviewDto>(o, kReviewFields);
    d.employeeName = text(o, u"employeeName", text(o, u"employeeNumber"));
    return d;
}

QJsonObject ReviewDto::record() const
{
    return recordOf<ReviewDto>(*this, kReviewFields);
}

ApplicantDto ApplicantDto::fromJson(const QJsonObject& o)
{
    return dtoOf<ApplicantDto>(o, kApplicantFields);
}

QJsonObject ApplicantDto::record() const
{
    return recordOf<ApplicantDto>(*this, kApplicantFields);
}

TrainingDto TrainingDto::fromJson(const QJsonObject& o)
{
    return dtoOf<TrainingDto>(o, kTrainingFields);
}

QJsonObject TrainingDto::record() const
{
    return recordOf<TrainingDto>(*this, kTrainingFields);
}

} // namespace brovan
