#include "features/hr/data/hr_dtos.h"

#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_dtos {

QString text(const QJsonObject& o, const QString& key, const QString& fallback = QString())
{
    return JsonRead::looseTextOrNone(o.value(key)).value_or(fallback);
}

std::optional<QString> optText(const QJsonObject& o, const QString& key)
{
    return JsonRead::looseTextOrNone(o.value(key));
}

double num(const QJsonObject& o, const QString& key)
{
    return JsonRead::number(o.value(key));
}

qint64 whole(const QJsonObject& o, const QString& key)
{
    return Rounding::truncated(num(o, key));
}

QDateTime dateOrNow(const QJsonObject& o, const QString& key)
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

void put(QJsonObject& r, const QString& key, const std::optional<QString>& v)
{
    if (v)
        r.insert(key, *v);
}

void put(QJsonObject& r, const QString& key, const std::optional<double>& v)
{
    if (v)
        r.insert(key, *v);
}

void put(QJsonObject& r, const QString& key, const std::optional<QDateTime>& v)
{
    if (v)
        r.insert(key, iso(*v));
}

void putId(QJsonObject& r, const QString& id)
{
    if (!id.isEmpty())
        r.insert(u"id"_s, id);
}

} // namespace hr_dtos

using namespace hr_dtos;

AdvanceDto AdvanceDto::fromJson(const QJsonObject& o)
{
    AdvanceDto d;
    d.id = text(o, u"id"_s);
    d.employeeId = text(o, u"employeeId"_s);
    const QJsonObject employee = o.value(u"employee"_s).toObject();
    const QString bn = text(employee, u"fullNameBn"_s);
    d.employeeName = bn.isEmpty() ? text(employee, u"fullName"_s) : bn;
    d.advanceDate = dateOrNow(o, u"advanceDate"_s);
    d.amount = num(o, u"amount"_s);
    d.recoveredAmount = num(o, u"recoveredAmount"_s);
    d.instalmentAmount = num(o, u"instalmentAmount"_s);
    d.status = text(o, u"status"_s, d.status);
    d.paymentMethod = text(o, u"paymentMethod"_s, d.paymentMethod);
    d.notes = optText(o, u"notes"_s);
    return d;
}

QJsonObject AdvanceDto::record() const
{
    QJsonObject r{{u"employeeId"_s, employeeId}, {u"employeeName"_s, employeeName},
        {u"advanceDate"_s, iso(advanceDate)}, {u"amount"_s, amount}, {u"recoveredAmount"_s, recoveredAmount},
        {u"instalmentAmount"_s, instalmentAmount}, {u"status"_s, status}, {u"paymentMethod"_s, paymentMethod}};
    putId(r, id);
    put(r, u"notes"_s, notes);
    return r;
}

WageEntryDto WageEntryDto::fromJson(const QJsonObject& o)
{
    WageEntryDto d;
    d.id = text(o, u"id"_s);
    d.employeeId = text(o, u"employeeId"_s);
    d.type = text(o, u"type"_s, d.type);
    d.entryDate = dateOrNow(o, u"entryDate"_s);
    d.amount = num(o, u"amount"_s);
    d.advancePortion = num(o, u"advancePortion"_s);
    d.units = JsonRead::optionalNumber(o.value(u"units"_s));
    d.rate = JsonRead::optionalNumber(o.value(u"rate"_s));
    d.periodStart = JsonRead::isoDate(o.value(u"periodStart"_s));
    d.periodEnd = JsonRead::isoDate(o.value(u"periodEnd"_s));
    d.paymentMethod = optText(o, u"paymentMethod"_s);
    d.notes = optText(o, u"notes"_s);
    return d;
}

QJsonObject WageEntryDto::record() const
{
    QJsonObject r{{u"employeeId"_s, employeeId}, {u"type"_s, type}, {u"entryDate"_s, iso(entryDate)},
        {u"amount"_s, amount}, {u"advancePortion"_s, advancePortion}};
    putId(r, id);
    put(r, u"units"_s, units);
    put(r, u"rate"_s, rate);
    put(r, u"periodStart"_s, periodStart);
    put(r, u"periodEnd"_s, periodEnd);
    put(r, u"paymentMethod"_s, paymentMethod);
    put(r, u"notes"_s, notes);
    return r;
}

QJsonValue WageEntryDto::recordValue(QStringView key) const
{
    const auto optional = [](const auto& v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Undefined); };
    const auto optionalDate = [](const std::optional<QDateTime>& v) {
        return v ? QJsonValue(iso(*v)) : QJsonValue(QJsonValue::Undefined);
    };
    if (key == u"id")
        return id.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(id);
    if (key == u"employeeId")
        return employeeId;
    if (key == u"type")
        return type;
    if (key == u"entryDate")
        return iso(entryDate);
    if (key == u"amount")
        return amount;
    if (key == u"advancePortion")
        return advancePortion;
    if (key == u"units")
        return optional(units);
    if (key == u"rate")
        return optional(rate);
    if (key == u"periodStart")
        return optionalDate(periodStart);
    if (key == u"periodEnd")
        return optionalDate(periodEnd);
    if (key == u"paymentMethod")
        return optional(paymentMethod);
    if (key == u"notes")
        return optional(notes);
    return QJsonValue(QJsonValue::Undefined);
}

WageLedgerDto WageLedgerDto::fromJson(const QJsonObject& o)
{
    return WageLedgerDto{
        dtosOf<WageEntryDto>(JsonRead::objects(JsonRead::listOrEmpty(o.value(u"entries"_s), u"entries"_s)))};
}

WageBalanceDto WageBalanceDto::fromJson(const QJsonObject& o)
{
    WageBalanceDto d;
    d.employeeId = text(o, u"employeeId"_s);
    d.employeeNumber = text(o, u"employeeNumber"_s);
    d.name = text(o, u"name"_s);
    d.payType = text(o, u"payType"_s);
    d.payRate = num(o, u"payRate"_s);
    d.balance = num(o, u"balance"_s);
    return d;
}

WithdrawResultDto WithdrawResultDto::fromJson(const QJsonObject& o)
{
    return WithdrawResultDto{num(o, u"amount"_s), num(o, u"asAdvance"_s)};
}

StatutoryPaymentDto StatutoryPaymentDto::fromJson(const QJsonObject& o)
{
    StatutoryPaymentDto d;
    d.id = text(o, u"id"_s);
    d.type = text(o, u"type"_s, d.type);
    d.paymentDate = dateOrNow(o, u"paymentDate"_s);
    d.amount = num(o, u"amount"_s);
    d.paymentMethod = text(o, u"paymentMethod"_s, d.paymentMethod);
    d.challanNumber = optText(o, u"challanNumber"_s);
    d.periodLabel = optText(o, u"periodLabel"_s);
    d.notes = optText(o, u"notes"_s);
    return d;
}

QJsonObject StatutoryPaymentDto::record() const
{
    QJsonObject r{{u"type"_s, type}, {u"paymentDate"_s, iso(paymentDate)}, {u"amount"_s, amount},
        {u"paymentMethod"_s, paymentMethod}};
    putId(r, id);
    put(r, u"challanNumber"_s, challanNumber);
    put(r, u"periodLabel"_s, periodLabel);
    put(r, u"notes"_s, notes);
    return r;
}

ReviewDto ReviewDto::fromJson(const QJsonObject& o)
{
    ReviewDto d;
    d.id = text(o, u"id"_s);
    d.employeeId = text(o, u"employeeId"_s);
    d.employeeName = text(o, u"employeeName"_s, text(o, u"employeeNumber"_s));
    d.period = text(o, u"period"_s);
    d.kpiScore = whole(o, u"kpiScore"_s);
    d.rating = whole(o, u"rating"_s);
    d.status = text(o, u"status"_s, d.status);
    d.reviewerName = optText(o, u"reviewerName"_s);
    d.strengths = optText(o, u"strengths"_s);
    d.improvements = optText(o, u"improvements"_s);
    return d;
}

QJsonObject ReviewDto::record() const
{
    QJsonObject r{{u"employeeId"_s, employeeId}, {u"employeeName"_s, employeeName}, {u"period"_s, period},
        {u"kpiScore"_s, kpiScore}, {u"rating"_s, rating}, {u"status"_s, status}};
    putId(r, id);
    put(r, u"reviewerName"_s, reviewerName);
    put(r, u"strengths"_s, strengths);
    put(r, u"improvements"_s, improvements);
    return r;
}

ApplicantDto ApplicantDto::fromJson(const QJsonObject& o)
{
    ApplicantDto d;
    d.id = text(o, u"id"_s);
    d.name = text(o, u"name"_s);
    d.position = text(o, u"position"_s);
    d.status = text(o, u"status"_s, d.status);
    d.phone = optText(o, u"phone"_s);
    d.email = optText(o, u"email"_s);
    d.resumeUrl = optText(o, u"resumeUrl"_s);
    d.notes = optText(o, u"notes"_s);
    d.expectedSalary = JsonRead::optionalNumber(o.value(u"expectedSalary"_s));
    return d;
}

QJsonObject ApplicantDto::record() const
{
    QJsonObject r{{u"name"_s, name}, {u"position"_s, position}, {u"status"_s, status}};
    putId(r, id);
    put(r, u"phone"_s, phone);
    put(r, u"email"_s, email);
    put(r, u"resumeUrl"_s, resumeUrl);
    put(r, u"notes"_s, notes);
    put(r, u"expectedSalary"_s, expectedSalary);
    return r;
}

TrainingDto TrainingDto::fromJson(const QJsonObject& o)
{
    TrainingDto d;
    d.id = text(o, u"id"_s);
    d.employeeId = text(o, u"employeeId"_s);
    d.employeeName = text(o, u"employeeName"_s);
    d.title = text(o, u"title"_s);
    d.durationHours = num(o, u"durationHours"_s);
    d.cost = num(o, u"cost"_s);
    d.status = text(o, u"status"_s, d.status);
    d.provider = optText(o, u"provider"_s);
    d.notes = optText(o, u"notes"_s);
    d.trainingDate = JsonRead::isoDate(o.value(u"trainingDate"_s));
    return d;
}

QJsonObject TrainingDto::record() const
{
    QJsonObject r{{u"employeeId"_s, employeeId}, {u"employeeName"_s, employeeName}, {u"title"_s, title},
        {u"durationHours"_s, durationHours}, {u"cost"_s, cost}, {u"status"_s, status}};
    putId(r, id);
    put(r, u"provider"_s, provider);
    put(r, u"notes"_s, notes);
    put(r, u"trainingDate"_s, trainingDate);
    return r;
}

} // namespace brovan
