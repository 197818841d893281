#include "core/sync/apply/json_coerce.h"
#include "core/utils/business_day.h"

#include <QHash>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QString realText(double d)
{
    if (!std::isfinite(d))
        return std::isnan(d) ? u"NaN"_s : (d > 0 ? u"Infinity"_s : u"-Infinity"_s);
    const double mag = std::fabs(d);
    if (mag >= 1e21 || (mag != 0 && mag < 1e-6))
        return QString::number(d, 'e', QLocale::FloatingPointShortest);
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(u'.'))
        s += u".0"_s;
    return s;
}

} // namespace

std::optional<QString> jsonTextForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        // Integers parsed from the wire keep their integer form ("17", not "17.0").
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong || var.typeId() == QMetaType::Int)
            return QString::number(var.toLongLong());
        return realText(v.toDouble());
    }
    default:
        return std::nullopt;
    }
}

double coerceNum(const QJsonValue& v)
{
    return coerceFiniteNum(v).value_or(0);
}

std::optional<double> coerceFiniteNum(const QJsonValue& v)
{
    if (isAbsent(v))
        return std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    const auto text = jsonTextForm(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

std::optional<QString> coerceStr(const QJsonValue& v)
{
    if (isAbsent(v))
        return std::nullopt;
    if (auto t = jsonTextForm(v))
        return t;
    // Arrays and objects: their JSON text, so a value is never silently lost.
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

std::optional<qint64> coerceInt(const QJsonValue& v)
{
    if (isAbsent(v))
        return std::nullopt;
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            return std::nullopt;
        if (std::fabs(d) >= 1e21 || (d != 0 && std::fabs(d) < 1e-6))
            return std::nullopt; // exponent notation has no integer part before a "."
        return static_cast<qint64>(std::trunc(d));
    }
    const auto text = jsonTextForm(v);
    if (!text)
        return std::nullopt;
    QString t = *text;
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0)
        t.truncate(dot);
    bool ok = false;
    const qint64 n = t.trimmed().toLongLong(&ok);
    if (!ok) {
        // "-.5" and "+.5": a sign alone before the point reads as zero digits.
        return std::nullopt;
    }
    return n;
}

std::optional<int> coerceInt32(const QJsonValue& v)
{
    const auto n = coerceInt(v);
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

bool coerceBool(const QJsonValue& v, bool fallback)
{
    if (isAbsent(v))
        return fallback;
    if (v.isBool())
        return v.toBool();
    return jsonTextForm(v) == u"true"_s;
}

std::optional<QDateTime> coerceDate(const QJsonValue& v)
{
    if (isAbsent(v))
        return std::nullopt;
    const auto text = jsonTextForm(v);
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return BusinessDay::startOf(d);
        return std::nullopt;
    }
    if (t.size() < 10 || t.at(4) != u'-' || t.at(7) != u'-')
        return std::nullopt;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    return BusinessDay::fromWallTime(dt);
}

QJsonArray extractList(const QJsonValue& v)
{
    QJsonValue cur = v;
    if (cur.isObject()) {
        const QJsonValue data = cur.toObject().value(u"data"_s);
        if (!isAbsent(data))
            cur = data;
    }
    if (cur.isArray())
        return cur.toArray();
    if (cur.isObject()) {
        const QJsonValue data = cur.toObject().value(u"data"_s);
        if (data.isArray())
            return data.toArray();
    }
    return {};
}

QJsonObject snakeToCamelKeys(const QJsonObject& row)
{
    // A row whose keys are all camel case already is shared as it stands rather than
    // rebuilt key by key.
    bool camel = true;
    for (auto it = row.constBegin(); camel && it != row.constEnd(); ++it)
        camel = !it.key().contains(u'_');
    if (camel)
        return row;
    // Every row of a table carries the same keys: each is converted once per thread.
    thread_local QHash<QString, QString> converted;
    const auto convert = [](const QString& key) -> QString {
        if (const auto known = converted.constFind(key); known != converted.constEnd())
            return *known;
        QString k;
        k.reserve(key.size());
        for (qsizetype i = 0; i < key.size(); ++i) {
            const QChar ch = key.at(i);
            if (ch == u'_' && i + 1 < key.size()) {
                const QChar n = key.at(i + 1);
                if ((n >= u'a' && n <= u'z') || (n >= u'0' && n <= u'9')) {
                    k += n.toUpper();
                    ++i;
                    continue;
                }
            }
            k += ch;
        }
        // Bounded: keys come from the server, and a hostile answer could send many.
        if (converted.size() >= 4096)
            converted.clear();
        converted.insert(key, k);
        return k;
    };
    // Most rows: no converted key meets another key, so only the converted ones change
    // places and the rest stay as they are, without rebuilding the whole object.
    {
        QJsonObject out = row;
        bool clean = true;
        for (auto it = row.constBegin(); clean && it != row.constEnd(); ++it) {
            const QString key = it.key();
            const QString k = convert(key);
            if (k == key)
                continue;
            clean = !row.contains(k) && !out.contains(k);
            if (clean) {
                out.remove(key);
                out.insert(k, it.value());
            }
        }
        if (clean)
            return out;
    }
    // When a converted key meets a key that was sent in camel case already (one that
    // converting leaves as it is), the one sent as it stands wins.
    QJsonObject out;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const QString key = it.key();
        const QString k = convert(key);
        if (k != key && row.contains(k) && convert(k) == k)
            continue;
        out.insert(k, it.value());
    }
    return out;
}

QString jsonText(const QJsonValue& v, const QString& fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (v.isString())
        return v.toString().isEmpty() ? fallback : v.toString();
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return jsonTextForm(v).value_or(fallback);
}

} // namespace brovan
