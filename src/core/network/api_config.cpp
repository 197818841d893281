#include "core/network/api_config.h"

#include <QHostAddress>
#include <QtGlobal>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString& configured()
{
    static QString url;
    return url;
}

QString trimmedUrl(QString url)
{
    url = url.trimmed();
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

int effectivePort(const QUrl& url)
{
    return url.port(url.scheme() == u"https"_s ? 443 : url.scheme() == u"http"_s ? 80 : -1);
}
} // namespace

QString ApiConfig::serverUrl()
{
    auto& url = configured();
    if (url.isEmpty()) {
        const QString fromEnv = qEnvironmentVariable("BROVAN_SERVER_URL");
        url = trimmedUrl(fromEnv.isEmpty() ? QString::fromLatin1(defaultServerUrl) : fromEnv);
    }
    return url;
}

QString ApiConfig::baseUrl()
{
    return serverUrl() + u"/api"_s;
}

void ApiConfig::setServerUrl(const QString& url)
{
    configured() = trimmedUrl(url);
}

QString ApiConfig::refusalOf(const QString& serverUrl)
{
    const QUrl url(serverUrl, QUrl::StrictMode);
    // Shown without its user info: a password written into the address stays off the
    // screen and the console. Text that does not parse as an address is not shown
    // once it holds an "@".
    const QUrl tolerant(serverUrl);
    const QString shown = tolerant.isValid() && !tolerant.host().isEmpty()
        ? tolerant.toString(QUrl::RemoveUserInfo)
        : serverUrl.contains(u'@') ? u"…"_s : serverUrl;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return u"The server address \"%1\" is not an http:// or https:// address."_s.arg(shown);
    // A query or fragment has no place in the address the API paths are appended to,
    // and a fragment hides whatever follows it ("http://127.0.0.1#@elsewhere").
    if (url.hasQuery() || url.hasFragment())
        return u"The server address \"%1\" carries a query or fragment (\"?\" or \"#\"): give the address alone."_s.arg(shown);
    if (scheme == u"https"_s)
        return {};
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    if (host == u"localhost"_s || (!address.isNull() && address.isLoopback()))
        return {};
    return u"The server address \"%1\" uses plain http:// on another machine. Sign-in tokens would cross the "
           u"network unencrypted: use https://, or http:// only on this machine (127.0.0.1, ::1, localhost)."_s
        .arg(shown);
}

bool ApiConfig::isConfiguredServer(const QUrl& url)
{
    const QUrl base(baseUrl());
    if (!refusalOf(serverUrl()).isEmpty())
        return false;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && effectivePort(url) == effectivePort(base);
}

QUrl ApiConfig::resolve(const QString& pathOrUrl)
{
    const QUrl candidate(pathOrUrl);
    if (candidate.isValid() && !candidate.scheme().isEmpty() && !candidate.host().isEmpty())
        return candidate;
    QString path = pathOrUrl;
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return QUrl(baseUrl() + path);
}

} // namespace brovan
