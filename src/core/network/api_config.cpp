#include "core/network/api_config.h"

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

bool ApiConfig::isConfiguredServer(const QUrl& url)
{
    const QUrl base(baseUrl());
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
