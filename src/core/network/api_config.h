#pragma once

#include <QString>
#include <QUrl>

namespace brovan {

// Where the company server lives. The address is a setting: the environment variable
// BROVAN_SERVER_URL overrides the built-in default; tests point it at their loopback
// server. Every REST path hangs under the address followed by "/api".
class ApiConfig {
public:
    static constexpr auto defaultServerUrl = "https://erp.brovantech.com";

    // The company server's address without a trailing "/".
    static QString serverUrl();
    // The configured API base URL: the server's address followed by "/api".
    static QString baseUrl();
    static void setServerUrl(const QString& url);

    // true when the URL points at the configured server (same scheme, host and port)
    // and that server's address is acceptable: only such requests may carry the
    // user's bearer token.
    static bool isConfiguredServer(const QUrl& url);

    // Why a server address is refused, empty when it is acceptable: https anywhere,
    // plain http only on this machine (127.0.0.0/8, ::1, "localhost"), since the
    // bearer token must never cross a network in clear.
    static QString refusalOf(const QString& serverUrl);
    // The refusal of the configured address (see refusalOf), for the start-up check.
    static QString configuredRefusal() { return refusalOf(serverUrl()); }
    // A path relative to the base URL ("/auth/me") or an absolute URL, resolved.
    static QUrl resolve(const QString& pathOrUrl);
};

} // namespace brovan
