/*
 * Converts a SessionProfile to and from its stored JSON and builds one from a server answer. The
 * two ways in differ in strictness: the stored form throws on a text member of another type, while
 * the server form turns numbers into text and reads other types as none. Both collect the
 * permission keys through the same element conversion. The fetch time, which makes a profile
 * decided, comes from the stored text in one case and from the platform clock in the other.
 */
#include "core/access/session_profile.h"

#include "platform/platform.h"

#include <QJsonArray>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// A missing member and a null both read as none, which matches the null that toJson writes for an
// empty optional.
std::optional<QString> optionalText(const QJsonObject& o, const QString& key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::invalid_argument("session profile member of the wrong type");
    return v.toString();
}

// The server may send ids and versions as numbers; their text form is what is kept.
std::optional<QString> lenientText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        // Only a whole number within an integer's range is converted: a cast of one beyond
        // it (an id sent as 1e20) is undefined, so that one keeps its own form.
        const double d = v.toDouble();
        const bool whole = std::isfinite(d) && std::fabs(d) < 9.2e18 && d == std::trunc(d);
        return whole ? QString::number(qint64(d)) : QString::number(d);
    }
    return std::nullopt;
}

QString elementText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    // The dereference holds because lenientText returns a text for every number.
    if (v.isDouble())
        return *lenientText(v);
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    if (v.isNull())
        return u"null"_s;
    return {};
}

QJsonValue orNull(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
} // namespace

SessionProfile SessionProfile::fromJson(const QJsonObject& json)
{
    SessionProfile p;
    p.userId = optionalText(json, u"userId"_s);
    p.roleName = optionalText(json, u"roleName"_s);
    p.roleNameBn = optionalText(json, u"roleNameBn"_s);
    p.catalogVersion = optionalText(json, u"catalogVersion"_s);
    const QJsonValue perms = json.value(u"permissions"_s);
    // A missing or null list leaves the set empty, but any other type throws, so the caller sees
    // an unreadable profile and not one without permissions.
    if (!perms.isUndefined() && !perms.isNull()) {
        if (!perms.isArray())
            throw std::invalid_argument("session profile permissions are not a list");
        for (const auto& v : perms.toArray())
            p.permissions.insert(elementText(v));
    }
    if (const auto at = optionalText(json, u"fetchedAt"_s)) {
        // Text without a zone parses as local time, the form toJson writes. An unreadable date
        // does not throw: it leaves fetchedAt empty, and the store's load() then falls back to the
        // restricted profile.
        const QDateTime parsed = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (parsed.isValid())
            p.fetchedAt = parsed;
    }
    return p;
}

// The restricted flag is not written. A restricted profile is stored with a null fetchedAt, and
// that null is what makes load() restrict the session again.
QJsonObject SessionProfile::toJson() const
{
    // A set has no stable order; sorting gives equal permission sets the same stored list.
    QStringList keys(permissions.cbegin(), permissions.cend());
    keys.sort();
    QJsonObject o;
    o.insert(u"userId"_s, orNull(userId));
    o.insert(u"roleName"_s, orNull(roleName));
    o.insert(u"roleNameBn"_s, orNull(roleNameBn));
    o.insert(u"permissions"_s, QJsonArray::fromStringList(keys));
    o.insert(u"catalogVersion"_s, orNull(catalogVersion));
    // Local date and time without a zone, as it was received.
    o.insert(u"fetchedAt"_s,
        fetchedAt ? QJsonValue(fetchedAt->toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s)) : QJsonValue(QJsonValue::Null));
    return o;
}

std::optional<SessionProfile> SessionProfile::fromAuthBody(const QJsonObject& body)
{
    const QJsonValue perms = body.value(u"permissions"_s);
    // Without a list the whole answer is rejected, and refresh() then keeps the profile in force.
    // An empty list is accepted and means a decided profile with no permissions.
    if (!perms.isArray())
        return std::nullopt;
    SessionProfile p;
    const QJsonValue user = body.value(u"user"_s);
    if (user.isObject())
        p.userId = lenientText(user.toObject().value(u"id"_s));
    p.roleName = lenientText(body.value(u"roleName"_s));
    p.roleNameBn = lenientText(body.value(u"roleNameBn"_s));
    for (const auto& v : perms.toArray())
        p.permissions.insert(elementText(v));
    p.catalogVersion = lenientText(body.value(u"permissionsCatalogVersion"_s));
    p.fetchedAt = Platform::clock().now();
    return p;
}

} // namespace brovan
