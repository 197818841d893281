#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>
#include <span>

namespace brovan {

// Conversions shared by every generated row record: the text form, JSON values,
// hashing and the values handed to views. Date-times are whole Unix seconds shown
// as local time.
QString rowText(qint64 v);
QString rowText(double v); // shortest round-trip form, "15.0" for whole values
QString rowText(const QString& v);
QString rowText(bool v);
QString rowText(const QDateTime& v); // yyyy-MM-dd HH:mm:ss.zzz, local time
template <class T>
QString rowText(const std::optional<T>& v)
{
    return v ? rowText(*v) : QStringLiteral("null");
}
// "Name(field: text, field: text)", the text form of a row record or companion; one
// joiner out of line, so that each generated toString() is a table and a call.
QString describeFields(QStringView name, std::span<const QStringView> fields, std::span<const QString> texts);

inline QJsonValue jsonValue(qint64 v) { return QJsonValue(v); }
inline QJsonValue jsonValue(double v) { return QJsonValue(v); }
inline QJsonValue jsonValue(const QString& v) { return QJsonValue(v); }
inline QJsonValue jsonValue(bool v) { return QJsonValue(v); }
// Milliseconds since the epoch, rounded down to whole seconds as they are stored.
QJsonValue jsonValue(const QDateTime& v);
template <class T>
QJsonValue jsonValue(const std::optional<T>& v)
{
    return v ? jsonValue(*v) : QJsonValue(QJsonValue::Null);
}

inline QVariant toVariant(qint64 v) { return QVariant::fromValue(v); }
inline QVariant toVariant(double v) { return QVariant(v); }
inline QVariant toVariant(const QString& v) { return QVariant(v); }
inline QVariant toVariant(bool v) { return QVariant(v); }
inline QVariant toVariant(const QDateTime& v) { return QVariant(v); }
template <class T>
QVariant toVariant(const std::optional<T>& v)
{
    return v ? toVariant(*v) : QVariant();
}

// Whole Unix seconds of a date-time, rounded down (also before 1970).
qint64 unixSeconds(const QDateTime& v);

size_t hashOf(qint64 v);
size_t hashOf(double v);
size_t hashOf(const QString& v);
size_t hashOf(bool v);
size_t hashOf(const QDateTime& v);
template <class T>
size_t hashOf(const std::optional<T>& v)
{
    return v ? hashOf(*v) + 1 : 0;
}
template <class T>
size_t hashCombine(size_t seed, const T& v)
{
    return seed ^ (hashOf(v) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Readers of loosely typed values (a result row of a custom query, a column map).
qint64 variantToInt64(const QVariant& v);
double variantToDouble(const QVariant& v);
QString variantToText(const QVariant& v);
bool variantToBool(const QVariant& v);
QDateTime variantToDateTime(const QVariant& v);
template <class F>
auto optionalFrom(const QVariant& v, F convert) -> std::optional<decltype(convert(v))>
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return convert(v);
}

} // namespace brovan
