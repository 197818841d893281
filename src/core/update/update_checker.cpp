/*
 * Fetches a small JSON feed and decides whether it announces a version newer than the installed
 * one. check sends the request and hands the parsed object to evaluate, which validates the
 * fields, compares the numbers through isNewerVersion and fills an UpdateInfo. The feed and
 * fallback addresses are read from the preferences on each call, with built-in ones behind them.
 * Each rejection along the way ends in an empty optional, so a caller cannot tell a failure from
 * being up to date.
 */
#include "core/update/update_checker.h"
#include "brovan_version.h"

#include "platform/platform.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QCoro/QCoroNetworkReply>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct UpdateCheckLaterDeleter {
    void operator()(QObject* o) const { o->deleteLater(); }
};

// A stored value of nothing but spaces counts as unset, so blanking a preference brings the
// default back.
QString preferenceOr(const char* key, const char* fallback)
{
    const auto v = Platform::preferences().getString(QString::fromLatin1(key));
    return v && !v->trimmed().isEmpty() ? v->trimmed() : QString::fromLatin1(fallback);
}

bool isHttpsAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// Numbers of the dotted positions: "v1.10.0+7" loses "+7", then the "v", and gives 1, 10, 0.
QList<qint64> versionParts(const QString& version)
{
    QList<qint64> parts;
    const QString core = version.section(u'+', 0, 0);
    for (const auto& piece : core.split(u'.')) {
        QString digits;
        for (QChar c : piece)
            if (c >= u'0' && c <= u'9')
                digits.append(c);
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // A position without digits, or too large for 64 bits, counts as 0, which keeps the later
        // positions in place.
        parts << (ok ? n : 0);
    }
    return parts;
}
} // namespace

QString UpdateChecker::feedUrl()
{
    return preferenceOr(feedUrlKey, defaultFeedUrl);
}

QString UpdateChecker::fallbackUrl()
{
    const QString url = preferenceOr(fallbackUrlKey, defaultFallbackUrl);
    return isHttpsAddress(url) ? url : QString::fromLatin1(defaultFallbackUrl);
}

bool UpdateChecker::isNewerVersion(const QString& published, const QString& installed)
{
    const auto a = versionParts(published);
    const auto b = versionParts(installed);
    // The first differing position decides: 1.10.0 is newer than 1.9.5 because 10 > 9, where
    // comparing text would say otherwise. Missing positions read as 0, so 1.2 equals 1.2.0 and
    // gives false.
    for (int i = 0; i < 3; ++i) {
        const qint64 x = i < a.size() ? a[i] : 0;
        const qint64 y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

std::optional<QString> UpdateChecker::normalizeSha256(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    QString hex;
    for (QChar c : value.toString())
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
            hex.append(c.toUpper());
    // A SHA-256 digest is 256 bits at 4 bits per digit, hence 64. Separators such as colons or
    // spaces were dropped above.
    if (hex.size() != 64)
        return std::nullopt;
    return hex;
}

QString UpdateChecker::safeDownloadUrl(const QString& candidate)
{
    const QString trimmed = candidate.trimmed();
    return isHttpsAddress(trimmed) ? trimmed : fallbackUrl();
}

std::optional<UpdateInfo> UpdateChecker::evaluate(const QJsonValue& body, const QString& installedVersion)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject o = body.toObject();
    const QJsonValue version = o.value(u"version"_s);
    const QJsonValue url = o.value(u"url"_s);
    // A member of the wrong type is a malformed feed, not an absent member.
    if (!version.isString())
        return std::nullopt;
    // An absent or null url is allowed and leads to the fallback page below.
    if (!url.isUndefined() && !url.isNull() && !url.isString())
        return std::nullopt;
    const QString published = version.toString().trimmed();
    if (published.isEmpty() || !isNewerVersion(published, installedVersion))
        return std::nullopt;
    UpdateInfo info;
    info.version = published;
    info.url = url.isString() ? safeDownloadUrl(url.toString()) : fallbackUrl();
    // A missing or malformed checksum leaves this field empty; the update is still reported.
    info.sha256 = normalizeSha256(o.value(u"sha256"_s));
    return info;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateChecker::check(QString installedVersion, int timeoutMs)
{
    if (installedVersion.isEmpty())
        installedVersion = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(BROVAN_VERSION)
                                                                            : QCoreApplication::applicationVersion();
    // A client of its own: no base address, no authorisation, nothing shared with the
    // company server's client. The coroutine resumes inside the reply's finished signal (after a transfer time-out,
    // inside the manager's own timer handling): deleting either object there lets Qt
    // return into freed memory, so both go through the event loop.
    std::unique_ptr<QNetworkAccessManager, UpdateCheckLaterDeleter> manager{new QNetworkAccessManager};
    QNetworkRequest request{QUrl(feedUrl())};
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    std::unique_ptr<QNetworkReply, UpdateCheckLaterDeleter> reply{manager->get(request)};
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // Without an HTTP status the attribute converts to 0 and is rejected here.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300)
        co_return std::nullopt;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        co_return std::nullopt;
    co_return evaluate(doc.object(), installedVersion);
}

} // namespace brovan
