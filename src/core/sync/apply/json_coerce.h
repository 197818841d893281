#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace brovan {

// Total readers of loosely typed server JSON: the same field may arrive as a number, as
// a numeric text or not at all. None of them throws. An absent value (undefined) and
// JSON null are read alike.

// The value's text form: a text is itself; an integer its decimal digits; a real number
// its shortest round-trip form with ".0" for a whole number and exponent notation from
// 1e21 up and below 1e-6; true and false. Absent, null, arrays and objects have none.
std::optional<QString> jsonTextForm(const QJsonValue& v);

// The text form parsed as a decimal floating-point number; 0 when absent or unreadable.
// NaN and the infinities also give 0: they would poison every sum they reach.
double coerceNum(const QJsonValue& v);
// The same reading without the fallback: none when absent, and none when the value is
// present but no finite decimal number ("1,234.50", "৳12", NaN, an object).
std::optional<double> coerceFiniteNum(const QJsonValue& v);
// The text form, or none when absent.
std::optional<QString> coerceStr(const QJsonValue& v);
// The part of the text form before its first "." as a decimal integer; none when absent
// or unreadable.
std::optional<qint64> coerceInt(const QJsonValue& v);
// coerceInt held to the range of an int (a count, a page number, a year); none beyond it.
std::optional<int> coerceInt32(const QJsonValue& v);
// Absent gives the fallback; true, or a text form exactly "true", gives true.
bool coerceBool(const QJsonValue& v, bool fallback = true);
// An ISO-8601 date (local midnight) or date and time (with Z or an offset: that
// instant; without: local time); none when absent or unreadable.
std::optional<QDateTime> coerceDate(const QJsonValue& v);
// A list, {"data": list} or {"data": {"data": list}}; an empty list otherwise.
QJsonArray extractList(const QJsonValue& v);
// Top-level keys from snake case to camel case: "_x" becomes "X" for a lower-case ASCII
// letter or digit x; nested values are left as they are; a later key wins a clash.
QJsonObject snakeToCamelKeys(const QJsonObject& row);
// The fallback when absent or the empty text; a text as it is; anything else as JSON.
QString jsonText(const QJsonValue& v, const QString& fallback);

// Absent or JSON null.
inline bool isAbsent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

} // namespace brovan
