/*
 * Turns the four nullable text columns of a settings row into a ModuleAccess and answers yes-or-no
 * questions about it. Two lenient readers, one for JSON objects and one for JSON lists, give an
 * empty value for absent, empty or malformed text, so building never fails. The business type is
 * copied as plain text. The two lookups share one pattern: a missing key gives a default, a
 * present one must hold a JSON true.
 */
#include "core/access/module_access.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace brovan {

namespace {
QJsonObject objectOrEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    return err.error == QJsonParseError::NoError && doc.isObject() ? doc.object() : QJsonObject();
}

QStringList listOrEmpty(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    QJsonParseError err{};
    const auto doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QStringList out;
    // An element that is null, a list or an object is written as a one-element array whose outer
    // brackets are then cut off, so [null] becomes "null" and no element is dropped.
    for (const auto& v : doc.array()) {
        if (v.isString())
            out << v.toString();
        else if (v.isDouble()) {
            // A whole number reads as its digits; only one within an integer's range is
            // converted (a cast of one beyond it is undefined).
            const double d = v.toDouble();
            // 9.2e18 lies just under 2^63, so the cast fits: 5.0 gives "5", while 2.5 gives "2.5"
            // and 1e20 gives "1e+20".
            const bool whole = std::isfinite(d) && std::fabs(d) < 9.2e18 && d == std::trunc(d);
            out << (whole ? QString::number(qint64(d)) : QString::number(d));
        }
        else if (v.isBool())
            out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else
            out << QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }
    return out;
}
} // namespace

ModuleAccess ModuleAccess::fromRaw(std::optional<QString> addonFeatures, std::optional<QString> addons,
    std::optional<QString> businessType, std::optional<QString> featureFlags)
{
    ModuleAccess m;
    // An absent column keeps the member's initial "general"; a present but empty text replaces it.
    if (businessType)
        m.businessType = *businessType;
    m.featureFlags = objectOrEmpty(featureFlags);
    m.addons = listOrEmpty(addons);
    m.addonFeatures = objectOrEmpty(addonFeatures);
    return m;
}

bool ModuleAccess::hasFlag(const QString& key, bool orElse) const
{
    // The fallback covers only a missing key: a stored null, 1 or "true" gives false even when
    // orElse is true.
    if (!featureFlags.contains(key))
        return orElse;
    const QJsonValue v = featureFlags.value(key);
    return v.isBool() && v.toBool();
}

bool ModuleAccess::hasAddonFeature(const QString& key) const
{
    if (!addonFeatures.contains(key))
        return true;
    const QJsonValue v = addonFeatures.value(key);
    return v.isBool() && v.toBool();
}

} // namespace brovan
