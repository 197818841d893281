/*
 * Turns field values into text, JSON and hashes, and reads them back from loosely typed variants.
 * Date-times go through unixSeconds for JSON and for reading, which drops their milliseconds; the
 * text form and the hash keep them.
 */
#include "core/database/row_format.h"

#include <QHash>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString rowText(qint64 v)
{
    return QString::number(v);
}

QString rowText(double v)
{
    // Handled before to_chars, whose "nan" and "inf" would get ".0" appended below.
    if (std::isnan(v))
        return u"NaN"_s;
    if (std::isinf(v))
        return v > 0 ? u"Infinity"_s : u"-Infinity"_s;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // to_chars gives "15" for 15.0, so ".0" is added; "1e+30" has an exponent and stays as it is.
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += u".0"_s;
    return s;
}

QString rowText(const QString& v)
{
    return v;
}

QString describeFields(QStringView name, std::span<const QStringView> fields, std::span<const QString> texts)
{
    Q_ASSERT(fields.size() == texts.size());
    // Two for the brackets, then two each for ": " and ", " per field; the first field has no
    // comma, so slightly too much is reserved.
    qsizetype length = name.size() + 2;
    for (size_t i = 0; i < fields.size(); ++i)
        length += fields[i].size() + 2 + texts[i].size() + 2;
    QString out;
    out.reserve(length);
    out += name;
    out += u'(';
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += u", "_s;
        out += fields[i];
        out += u": "_s;
        out += texts[i];
    }
    out += u')';
    return out;
}

QString rowText(bool v)
{
    return v ? u"true"_s : u"false"_s;
}

QString rowText(const QDateTime& v)
{
    return v.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s);
}

qint64 unixSeconds(const QDateTime& v)
{
    const qint64 ms = v.toMSecsSinceEpoch();
    // Integer division truncates toward zero, so negatives are pushed down first: -1500 gives
    // -(2499 / 1000) = -2, and -1000 stays -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QJsonValue jsonValue(const QDateTime& v)
{
    return QJsonValue(unixSeconds(v) * 1000);
}

size_t hashOf(qint64 v)
{
    return ::qHash(v);
}
size_t hashOf(double v)
{
    return ::qHash(v);
}
size_t hashOf(const QString& v)
{
    return ::qHash(v);
}
size_t hashOf(bool v)
{
    return v ? 1231 : 1237;
}
size_t hashOf(const QDateTime& v)
{
    return ::qHash(v.toMSecsSinceEpoch());
}

qint64 variantToInt64(const QVariant& v)
{
    return v.toLongLong();
}

double variantToDouble(const QVariant& v)
{
    return v.toDouble();
}

QString variantToText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

bool variantToBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return v.toLongLong() != 0;
}

QDateTime variantToDateTime(const QVariant& v)
{
    // Other values are taken as whole seconds, not the milliseconds that jsonValue writes.
    if (v.typeId() == QMetaType::QDateTime)
        return QDateTime::fromSecsSinceEpoch(unixSeconds(v.toDateTime()));
    return QDateTime::fromSecsSinceEpoch(v.toLongLong());
}

} // namespace brovan
