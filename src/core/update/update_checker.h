#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>
#include <optional>

namespace brovan {

// A published version newer than the installed one.
struct UpdateInfo {
    QString version;                // trimmed, never empty
    QString url;                    // where the installer is downloaded (https only)
    std::optional<QString> sha256;  // 64 upper-case hexadecimal characters

    bool operator==(const UpdateInfo&) const = default;
};

// Reads the update feed ({"version", "url", "sha256"}) once and tells whether a newer
// version has been published. Every failure (network, time-out, status, format, type)
// is reported as "no update": the check never bothers the user.
class UpdateChecker {
public:
    // Preferences that may point the check elsewhere; built-in defaults otherwise.
    static constexpr auto feedUrlKey = "update_feed_url";
    static constexpr auto fallbackUrlKey = "update_download_url";
    static constexpr auto defaultFeedUrl = "https://brovantech.com/desktop/latest.json";
    static constexpr auto defaultFallbackUrl = "https://brovantech.com/";
    static constexpr int defaultTimeoutMs = 8000;

    static QString feedUrl();
    static QString fallbackUrl();

    // `installedVersion` empty means the package version of this build; `timeoutMs`
    // bounds both connecting and each wait for data.
    static QCoro::Task<std::optional<UpdateInfo>> check(QString installedVersion = {}, int timeoutMs = defaultTimeoutMs);

    // The feed's parsed body against the installed version (the second half of check).
    static std::optional<UpdateInfo> evaluate(const QJsonValue& body, const QString& installedVersion);

    // Major, minor and patch compared as numbers; a build part after "+" and any
    // fourth position never count.
    static bool isNewerVersion(const QString& published, const QString& installed);
    // Only the hexadecimal characters, upper-cased, when exactly 64 remain.
    static std::optional<QString> normalizeSha256(const QJsonValue& value);
    // The feed's address when it is a proper https address, else the fallback: a feed
    // from elsewhere must not start an arbitrary protocol handler.
    static QString safeDownloadUrl(const QString& candidate);
};

} // namespace brovan
