/*
 * Turns the loosely typed JSON values of a server row into column values, with a fixed answer for
 * each kind of bad input. Some readers absorb a value they cannot read and give NULL, the current
 * time or a fallback. Others, such as figureOf, wholeOf and asBool, throw DatabaseError with
 * InvalidData, so that a wrong value does not pass for a real one. No state is kept between calls.
 * Only the last function touches the database, to carry a changed document number over to stock
 * movements.
 */
#include "core/sync/apply/mapper_reads.h"

#include "core/database/database_error.h"
#include "core/database/db_connection.h"
#include "core/utils/fx.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mapper {

// Undefined is also what QJsonObject::value gives for a missing key, so a reader handles "none of
// these keys" just as it handles one missing key.
QJsonValue firstOf(const QJsonObject& row, std::initializer_list<const char16_t*> keys)
{
    for (const char16_t* k : keys) {
        const QJsonValue v = row.value(QString::fromUtf16(k));
        if (!isAbsent(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QVariant text(const QJsonValue& v)
{
    const auto s = coerceStr(v);
    return s ? QVariant(*s) : QVariant();
}

QString textOr(const QJsonValue& v, const QString& fallback)
{
    return coerceStr(v).value_or(fallback);
}

QVariant date(const QJsonValue& v)
{
    const auto d = coerceDate(v);
    return d ? QVariant(*d) : QVariant();
}

QVariant dateOrNow(const QJsonValue& v)
{
    // Not value_or: its fallback would read the clock (and the zone) for every date.
    if (const auto d = coerceDate(v))
        return *d;
    return QDateTime::currentDateTime();
}

QVariant firstDateOrNow(const QJsonObject& row, std::initializer_list<const char16_t*> keys)
{
    // The first key sent decides: a later key is another date (a movement's creation, not
    // the day it happened), never a stand-in for one that does not parse.
    return dateOrNow(firstOf(row, keys));
}

// An empty optional is not the same as an optional holding a null QVariant: the first means no
// value to write, the second would write NULL.
std::optional<QVariant> dateNowOrKeep(const QJsonValue& v)
{
    if (isAbsent(v))
        return QVariant(QDateTime::currentDateTime());
    if (const auto d = coerceDate(v))
        return QVariant(*d);
    return std::nullopt;
}

// A value that is present but unreadable also gets the fallback here, whereas wholeOf throws for
// it.
qint64 intOr(const QJsonValue& v, qint64 fallback)
{
    return coerceInt(v).value_or(fallback);
}

double figureOf(const QJsonValue& v)
{
    if (isAbsent(v))
        return 0;
    if (const auto d = coerceFiniteNum(v))
        return *d;
    throw DatabaseError(DatabaseError::Kind::InvalidData, u"a figure is not a number: "_s + jsonText(v, QString()));
}

std::optional<int> wholeOf(const QJsonValue& v, const QString& key)
{
    if (isAbsent(v))
        return std::nullopt;
    if (const auto n = coerceInt32(v))
        return n;
    throw DatabaseError(DatabaseError::Kind::InvalidData,
        key + u" is not a whole number in range: "_s + jsonText(v, QString()));
}

double finiteProduct(double a, double b)
{
    // Two finite factors can still overflow to infinity, so the result is tested and not the
    // inputs; the same test catches NaN.
    const double p = a * b;
    if (!std::isfinite(p))
        throw DatabaseError(DatabaseError::Kind::InvalidData,
            u"a line total is out of range: "_s + QString::number(a) + u" x "_s + QString::number(b));
    return p;
}

double finiteDifference(double a, double b)
{
    const double d = a - b;
    if (!std::isfinite(d))
        throw DatabaseError(DatabaseError::Kind::InvalidData,
            u"a stock figure is out of range: "_s + QString::number(a) + u" - "_s + QString::number(b));
    return d;
}

bool isTrue(const QJsonValue& v)
{
    return v.isBool() && v.toBool();
}

bool isNotFalse(const QJsonValue& v)
{
    return !(v.isBool() && !v.toBool());
}

bool flagOr(const QJsonValue& v, bool fallback)
{
    if (isAbsent(v))
        return fallback;
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    // toString gives an empty text for an object or an array, so these read as false and not as
    // the fallback. The comparison is case-sensitive: " true " is true once trimmed, "TRUE" is
    // false.
    const QString t = v.toString().trimmed();
    return t == QStringLiteral("true") || t == QStringLiteral("1");
}

bool asBool(const QJsonValue& v, bool fallback, const char16_t* key)
{
    if (isAbsent(v))
        return fallback;
    if (!v.isBool())
        throw DatabaseError(
            DatabaseError::Kind::InvalidData, QString::fromUtf16(key) + u" is not a JSON boolean"_s);
    return v.toBool();
}

double lineTotal(const QJsonObject& row)
{
    // An absent total reads as 0 and is worked out like a sent 0: quantity 3 at unitPrice 250
    // gives 750. An unreadable total throws here, before the product is tried.
    const double t = figureOf(row.value(u"lineTotal"_s));
    if (t != 0)
        return t;
    return finiteProduct(figureOf(row.value(u"quantity"_s)), figureOf(row.value(u"unitPrice"_s)));
}

QString lineName(const QJsonObject& row)
{
    if (const auto d = coerceStr(row.value(u"description"_s)))
        return *d;
    return coerceStr(row.value(u"productName"_s)).value_or(QString());
}

void setCurrency(MappedValues& values, const QJsonObject& row)
{
    // Tests for the key, not its value: without the key neither column is set, while a currency
    // that is not foreign clears both, so no old rate stays behind.
    if (!row.contains(u"currency"_s))
        return;
    const auto cur = coerceStr(row.value(u"currency"_s));
    if (!Fx::isForeign(cur)) {
        values.set(u"currency"_s, QVariant());
        values.set(u"exchange_rate"_s, QVariant());
        return;
    }
    values.set(u"currency"_s, Fx::code(cur));
    const auto rateText = jsonTextForm(row.value(u"exchangeRate"_s));
    bool ok = false;
    const double rate = rateText ? rateText->trimmed().toDouble(&ok) : 0;
    values.set(u"exchange_rate"_s, ok && rate > 0 && std::isfinite(rate) ? QVariant(rate) : QVariant());
}

QString refText(const QJsonValue& v)
{
    return coerceStr(v).value_or(u"null"_s);
}

void followDocumentNumber(MapperContext& cx, const QString& table, const QString& numberColumn, qint64 localId,
    const QString& referenceType, const QString& number)
{
    if (number.isEmpty())
        return;
    // Reads the number the local row still holds, so this must run before the new number is
    // written to that row; afterwards both would be equal and no movement would be updated.
    const QString before = cx.columnOf(table, numberColumn, localId).toString();
    if (!before.isEmpty() && before != number)
        cx.connection().execute(u"UPDATE stock_movements SET reference_no = ? WHERE reference_type = ? "
                                u"AND reference_no = ? AND remote_id IS NULL"_s,
            {number, referenceType, before});
}

} // namespace brovan::mapper
