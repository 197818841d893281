/*
 * Turns the JSON values of server answers into C++ values. The loose readers rest on textForm and
 * optionalNumber and fall back to a default for what they cannot read, while the strict ones throw
 * JsonFormatError for a wrong kind. The envelope readers peel "data" and "items" off before the
 * records are read. keysInTextOrder works on the raw bytes with a small scanner of its own.
 * Nothing is kept between calls except the date that isoDate read last, one per thread.
 */
#include "core/network/json_read.h"

#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTimeZone>

#include <cmath>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::JsonRead {

QString textForm(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return u"null"_s;
    case QJsonValue::Bool:
        return v.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The bound lies just under 2^53 (about 9.007e15), below which a double holds whole
        // numbers exactly, so the cast loses nothing: 42.0 gives "42", and -0.0 gives "0".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        // 17 significant digits let the text read back as the same double, at the price of a long
        // form for some: 0.1 gives "0.10000000000000001".
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

QString looseText(const QJsonValue& v)
{
    // Missing values are caught first, since textForm would give the word "null".
    return v.isNull() || v.isUndefined() ? QString() : textForm(v);
}

std::optional<QString> looseTextOrNone(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    return textForm(v);
}

std::optional<double> optionalNumber(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else {
        // Text such as " 12.5 " gives 12.5. What does not parse, such as "12,5" or a boolean's
        // "true", counts as 0 and not as none, so none stays reserved for null and absent.
        bool ok = false;
        d = textForm(v).trimmed().toDouble(&ok);
        if (!ok)
            d = 0;
    }
    // The texts "nan" and "inf" parse successfully, so this test is what keeps them out of the
    // sums.
    return std::isfinite(d) ? d : 0;
}

double number(const QJsonValue& v)
{
    return optionalNumber(v).value_or(0);
}

qint64 integerPart(const QJsonValue& v, const QString& what)
{
    if (v.isNull() || v.isUndefined())
        return 0;
    if (!v.isDouble())
        throw JsonFormatError(what + u" is not a number"_s);
    // The limit stays under the largest qint64 (about 9.22e18), because casting a larger double is
    // undefined: 1e19 gives 0.
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d) || std::fabs(d) >= 9.0e18)
        return 0;
    return qint64(d);
}

std::optional<QString> textOrNone(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throw JsonFormatError(u"\""_s + key + u"\" is not a text"_s);
    return v.toString();
}

QString text(const QJsonObject& o, const QString& key, const QString& fallback)
{
    return textOrNone(o, key).value_or(fallback);
}

bool boolean(const QJsonObject& o, const QString& key, bool fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isBool())
        throw JsonFormatError(u"\""_s + key + u"\" is not a boolean"_s);
    return v.toBool();
}

namespace {

// Tries the text as a date-time, then as a date alone. Both ways end in BusinessDay, so the result
// depends on the business zone as well as on the text.
std::optional<QDateTime> isoDateOf(const QString& s)
{
    QDateTime d = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(s, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        return BusinessDay::startOf(day);
    }
    return BusinessDay::fromWallTime(d);
}

} // namespace

std::optional<QDateTime> isoDate(const QJsonValue& v)
{
    if (!v.isString())
        return std::nullopt;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return std::nullopt;
    // A list's records mostly repeat the date before (a ledger's entries of one day):
    // the text read last is remembered with the business zone it was read in.
    thread_local struct {
        QString text;
        QByteArray zone;
        std::optional<QDateTime> read;
    } last;
    // The zone is compared on each call, because the same text may mean another instant once the
    // business zone has changed.
    const QByteArray zone = BusinessDay::zone().id();
    if (s == last.text && zone == last.zone && !last.text.isEmpty())
        return last.read;
    // An unreadable text is remembered too, as none, so its repeats are not parsed again.
    last.read = isoDateOf(s);
    last.text = s;
    last.zone = zone;
    return last.read;
}

QJsonObject object(const QJsonValue& v, const QString& what)
{
    if (!v.isObject())
        throw JsonFormatError(what + u" is not an object"_s);
    return v.toObject();
}

QJsonObject objectOrEmpty(const QJsonValue& v, const QString& what)
{
    if (v.isNull() || v.isUndefined())
        return {};
    return object(v, what);
}

QJsonArray listOrEmpty(const QJsonValue& v, const QString& what)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw JsonFormatError(what + u" is not a list"_s);
    return v.toArray();
}

QJsonArray list(const QJsonValue& body, const QString& what)
{
    if (body.isArray() || body.isNull() || body.isUndefined())
        return listOrEmpty(body, what);
    if (!body.isObject())
        throw JsonFormatError(what + u" is not a list"_s);
    const QJsonObject o = body.toObject();
    const QJsonValue data = o.value(u"data"_s);
    if (data.isArray())
        return data.toArray();
    // An "items" value goes through the whole envelope rule again, so it may itself be wrapped.
    // Each round goes one level deeper into the body, which ends the recursion.
    if (data.isObject())
        return list(data.toObject().value(u"items"_s), what);
    // Only a null or absent "data" lets "items" beside it count: {"data":null,"items":[1]} gives
    // [1], while {"data":5} fails.
    if (!data.isNull() && !data.isUndefined())
        throw JsonFormatError(what + u" is not a list"_s);
    return listOrEmpty(o.value(u"items"_s), what);
}

QJsonValue dataList(const QJsonValue& v)
{
    if (v.isObject()) {
        const QJsonValue data = v.toObject().value(u"data"_s);
        if (data.isArray())
            return data;
    }
    return v;
}

QList<QJsonObject> objects(const QJsonArray& list)
{
    QList<QJsonObject> out;
    out.reserve(list.size());
    for (const QJsonValue& e : list)
        if (e.isObject())
            out.append(e.toObject());
    return out;
}

std::optional<QString> bodyMessage(
    const QJsonValue& body, QString (*memberText)(const QJsonValue&), const QString& separator)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue message = body.toObject().value(u"message"_s);
    // An empty text or empty list falls through to none, so the caller can tell that the server
    // gave no words. With the separator ", " the list ["a","b"] gives "a, b" if memberText returns
    // texts unchanged.
    if (message.isString() && !message.toString().isEmpty())
        return message.toString();
    if (message.isArray() && !message.toArray().isEmpty()) {
        QStringList parts;
        for (const QJsonValue& member : message.toArray())
            parts << memberText(member);
        return parts.join(separator);
    }
    return std::nullopt;
}

std::optional<QString> trimmedTextOrNone(const QJsonValue& v)
{
    auto text = looseTextOrNone(v);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> datePart(const QJsonValue& v)
{
    auto text = trimmedTextOrNone(v);
    if (!text)
        return std::nullopt;
    const qsizetype t = text->indexOf(u'T');
    return t < 0 ? *text : text->left(t);
}

QJsonValue prefixed(const QJsonObject& row, const QString& key, const QString& prefix)
{
    // With key "name" and prefix "customer", {"name":null,"customer_name":"A"} gives "A". When
    // both are absent the result is Undefined, which the other readers take as missing.
    const QJsonValue plain = row.value(key);
    if (!plain.isNull() && !plain.isUndefined())
        return plain;
    return row.value(prefix + u'_' + key);
}

qint64 wholeNumber(const QJsonValue& v)
{
    const double d = number(v);
    // Guards the cast as in integerPart. The comparison is negated so that a NaN would land here
    // as well.
    if (!(std::fabs(d) < 9.0e18))
        return 0;
    return qint64(Rounding::halfAway(d, 0));
}

QString label(std::initializer_list<QJsonValue> values)
{
    QStringList kept;
    for (const QJsonValue& v : values) {
        // Trimming only decides what is kept: "Dhaka", null, "  " and 12 give "Dhaka 12".
        const QString text = looseText(v);
        if (!text.trimmed().isEmpty())
            kept << text;
    }
    return kept.join(u' ');
}

QJsonValue dataOf(const QJsonValue& v)
{
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        // Tests for the key and not its value, so {"data":null} gives null and not the whole
        // object.
        if (o.contains(u"data"_s))
            return o.value(u"data"_s);
    }
    return v;
}

namespace {

// A walk over JSON text that reads only what the key order needs: names of members are
// decoded, every other value is stepped over.
struct KeyOrderScan {
    // Borrowed, so the bytes must outlive the scan. The position i only moves forward, and once ok
    // is false the result is void.
    const QByteArray& t;
    qsizetype i = 0;
    bool ok = true;

    void space()
    {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t'))
            ++i;
    }
    // The string starting at i (at its quote), decoded by the JSON reader itself.
    QString string()
    {
        const qsizetype start = i++;
        // A backslash takes the next byte with it, so an escaped quote does not end the string. At
        // the end of the text this can carry i past the size, hence the >= below.
        while (i < t.size() && t[i] != '"')
            i += t[i] == '\\' ? 2 : 1;
        if (i >= t.size()) {
            ok = false;
            return {};
        }
        ++i;
        // Wrapped in brackets to make a whole document, which lets the parser resolve the escapes.
        return QJsonDocument::fromJson('[' + t.mid(start, i - start) + ']').array().at(0).toString();
    }
    void skipValue()
    {
        space();
        if (i >= t.size()) {
            ok = false;
            return;
        }
        if (t[i] == '"') {
            string();
            return;
        }
        // A number, boolean or null runs up to the next delimiter, which is left for members() to
        // read.
        if (t[i] != '{' && t[i] != '[') {
            while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']')
                ++i;
            return;
        }
        // Both bracket kinds share one count, and strings are stepped over whole so that brackets
        // inside them do not count: [1,{"a":"]"}] goes 1, 2, 1, 0.
        int depth = 0;
        while (i < t.size() && ok) {
            const char c = t[i];
            if (c == '"') {
                string();
                continue;
            }
            ++i;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return;
        }
        ok = false;
    }
    // At an object: each member's name is passed to `on`, which steps over its value.
    template <typename F>
    void members(F&& on)
    {
        space();
        if (i >= t.size() || t[i] != '{') {
            ok = false;
            return;
        }
        ++i;
        while (ok) {
            space();
            if (i < t.size() && t[i] == '}') {
                ++i;
                return;
            }
            if (i >= t.size() || t[i] != '"') {
                ok = false;
                return;
            }
            const QString name = string();
            space();
            if (i >= t.size() || t[i] != ':') {
                ok = false;
                return;
            }
            ++i;
            space();
            // The callback must leave i just past the value, or the next round would not find a
            // comma, a name or the closing brace.
            on(name);
            space();
            if (i < t.size() && t[i] == ',')
                ++i;
        }
    }
};

} // namespace

QStringList keysInTextOrder(const QByteArray& text, const QStringList& path)
{
    // The scan does not check the grammar itself, so malformed text has to be turned away here.
    if (QJsonDocument::fromJson(text).isNull())
        return {};
    KeyOrderScan scan{text};
    QStringList out;
    std::function<void(int)> walk = [&](int step) {
        scan.members([&](const QString& name) {
            // With path ["a"], {"a":{"z":1,"b":2}} matches "a" at step 0, walks into it and
            // collects "z", "b" at step 1. An empty path collects the outermost names.
            if (step == path.size())
                out << name;
            const bool follow = step < path.size() && name == path[step];
            // A member on the path that holds no object is skipped like the others, which leaves
            // the list empty.
            if (follow && scan.i < text.size() && text[scan.i] == '{')
                walk(step + 1);
            else
                scan.skipValue();
        });
    };
    walk(0);
    // Names gathered before a failed scan are dropped, so a caller does not get a partial order.
    return scan.ok ? out : QStringList();
}

} // namespace brovan::JsonRead
