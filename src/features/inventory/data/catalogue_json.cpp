#include "features/inventory/data/catalogue_json.h"

#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CatalogueJson {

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
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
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

qint64 wholeNumber(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return 0;
    if (v.isDouble()) {
        // JSON has one number kind; an integer is one written without a fraction.
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
            // 2.0 arrives as a double equal to 2: the server's whole numbers never carry
            // a fraction, so a value with one is not a whole number.
            return qint64(d);
        }
        return 0;
    }
    bool ok = false;
    const qint64 n = textForm(v).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

double number(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return 0;
    double d = 0;
    if (v.isDouble()) {
        d = v.toDouble();
    } else {
        bool ok = false;
        d = textForm(v).trimmed().toDouble(&ok);
        if (!ok)
            d = 0;
    }
    return std::isfinite(d) ? d : 0;
}

QString text(const QJsonObject& o, const QString& key, const QString& fallback)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return fallback;
    if (!v.isString())
        throw CatalogueFormatError(u"\""_s + key + u"\" is not a text"_s);
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        throw CatalogueFormatError(u"\""_s + key + u"\" is not a text"_s);
    return v.toString();
}

std::optional<bool> optionalBoolean(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isBool())
        throw CatalogueFormatError(u"\""_s + key + u"\" is not a boolean"_s);
    return v.toBool();
}

bool boolean(const QJsonObject& o, const QString& key, bool fallback)
{
    return optionalBoolean(o, key).value_or(fallback);
}

QJsonArray listOrNull(const QJsonValue& v, const QString& what)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw CatalogueFormatError(what + u" is not a list"_s);
    return v.toArray();
}

QJsonObject objectOrNull(const QJsonValue& v, const QString& what)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isObject())
        throw CatalogueFormatError(what + u" is not an object"_s);
    return v.toObject();
}

QDateTime dateTime(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    const QDateTime d = QDateTime::fromString(textForm(v), Qt::ISODateWithMs);
    return d.isValid() ? d : QDateTime();
}

QString requiredId(const QJsonObject& o, const QString& what)
{
    const QJsonValue v = o.value(u"id"_s);
    if (!v.isString())
        throw CatalogueFormatError(what + u" without a text \"id\""_s);
    return v.toString();
}

} // namespace brovan::CatalogueJson
