#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

namespace brovan {

// What the server granted the signed-in user: role and permission keys
// ("sales.invoice.create"). Immutable.
struct SessionProfile {
    std::optional<QString> userId;
    std::optional<QString> roleName;
    std::optional<QString> roleNameBn;
    QSet<QString> permissions;
    std::optional<QString> catalogVersion;
    std::optional<QDateTime> fetchedAt; // none: never came from the server
    bool restricted = false; // stands for a stored profile that could not be read

    static SessionProfile initial() { return {}; }
    static SessionProfile restrictedProfile()
    {
        SessionProfile p;
        p.restricted = true;
        return p;
    }

    // Only a decided profile is consulted by permission checks; before that every
    // check passes (the server still enforces its own rules).
    bool decided() const { return fetchedAt.has_value() || restricted; }

    // The stored form; throws std::invalid_argument for a member of the wrong type.
    static SessionProfile fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // From a sign-in or "/auth/me" answer; none when its "permissions" is not a list.
    static std::optional<SessionProfile> fromAuthBody(const QJsonObject& body);

    bool operator==(const SessionProfile&) const = default;
};

} // namespace brovan
