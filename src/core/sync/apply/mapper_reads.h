#pragma once

#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_context.h"

#include <QDateTime>
#include <QJsonObject>
#include <QVariant>
#include <initializer_list>

namespace brovan::mapper {

// Readers of one row map as the mapping tables state them. "First of" keys: the first
// whose value is not null; a key present with null counts as missing.

QJsonValue firstOf(const QJsonObject& row, std::initializer_list<const char16_t*> keys);

// coerceStr as a column value: NULL when absent.
QVariant text(const QJsonValue& v);
QString textOr(const QJsonValue& v, const QString& fallback);
// textOr with its fallback bound: a reader to hand to HeaderUpsert::setKept.
inline auto readTextOr(QString fallback)
{
    return [fallback = std::move(fallback)](const QJsonValue& v) { return textOr(v, fallback); };
}
// coerceDate as a column value: NULL when absent or unreadable.
QVariant date(const QJsonValue& v);
// The current time when absent or unreadable.
QVariant dateOrNow(const QJsonValue& v);
// coerceDate of the first key whose value is not null; now when there is none or it
// does not parse.
QVariant firstDateOrNow(const QJsonObject& row, std::initializer_list<const char16_t*> keys);
// The current time when absent; none (leave the column out) when present but unreadable.
std::optional<QVariant> dateNowOrKeep(const QJsonValue& v);
qint64 intOr(const QJsonValue& v, qint64 fallback);
// A figure of the row (an amount, a quantity, a rate): 0 when absent, as every figure
// column defaults; the number it reads as otherwise. A value that is sent but reads as
// no finite number ("1,234.50", "৳1234.50", an object) fails the change, which is then
// parked with that reason: a total the server did send is never stored as 0.
double figureOf(const QJsonValue& v);
// A whole number of the row held to an int (a year, a count of months or guests): none
// when absent; a value that is sent but is no such number fails the change.
std::optional<int> wholeOf(const QJsonValue& v, const QString& key);
// a times b, failing the change when the product of two finite figures is not finite
// (1.7e308 x 5.5): an infinite total would poison every sum it joins.
double finiteProduct(double a, double b);
// a less b, failing the change in the same way (a movement's stock before, worked out
// from its stock after and its quantity).
double finiteDifference(double a, double b);
// Flags read without coerceBool: only the boolean true; everything but the boolean false.
bool isTrue(const QJsonValue& v);
bool isNotFalse(const QJsonValue& v);
// A flag as servers send it: a boolean, a number (0 is false) or a text ("true" or "1"
// true, anything else false); the fallback when absent.
bool flagOr(const QJsonValue& v, bool fallback);
// A JSON boolean, or the fallback for absent; any other value fails the change.
bool asBool(const QJsonValue& v, bool fallback, const char16_t* key);

// Amount of a line: "lineTotal" unless it is 0, else quantity times unit price.
double lineTotal(const QJsonObject& row);
// "description", else "productName", else the empty text.
QString lineName(const QJsonObject& row);
// The currency pair of a document: nothing when the row has no "currency" key; NULL for
// taka; the code upper-cased and the rate when it is a number above 0 (else NULL).
void setCurrency(MappedValues& values, const QJsonObject& row);

// The id text of a reference for a message: "null" when missing.
QString refText(const QJsonValue& v);

// A stock-moving document made here whose echo gives it the server's number: its own
// movement rows (not yet linked to the server's) take that number, so that the server's
// movements of the document are matched to them, not listed beside them.
void followDocumentNumber(MapperContext& cx, const QString& table, const QString& numberColumn, qint64 localId,
    const QString& referenceType, const QString& number);

} // namespace brovan::mapper
