#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The company's business type and its module, feature-flag and add-on switches, read
// from the local settings row. Immutable; malformed switch columns give the defaults.
struct ModuleAccess {
    QString businessType = QStringLiteral("general");
    QJsonObject featureFlags;
    QStringList addons;
    QJsonObject addonFeatures;

    // The settings row's four columns as stored (JSON texts), each possibly absent.
    static ModuleAccess fromRaw(std::optional<QString> addonFeatures, std::optional<QString> addons,
        std::optional<QString> businessType, std::optional<QString> featureFlags);

    // The flag's value is exactly JSON true; an absent flag gives the fallback.
    bool hasFlag(const QString& key, bool orElse = true) const;
    bool hasAddon(const QString& key) const { return addons.contains(key); }
    // An absent entry gives true; otherwise whether its value is exactly true.
    bool hasAddonFeature(const QString& key) const;

    bool operator==(const ModuleAccess&) const = default;
};

} // namespace brovan
