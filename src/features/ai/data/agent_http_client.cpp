/*
 * Carries one request of the assistant to an outside service and turns the outcome into an
 * `ApiResponse` or a thrown `ApiError`. `send` checks consent and the address before touching the
 * network, waits under two timeouts, then sorts the result in a fixed order: timeout, no status,
 * short body, dropped connection, bad status, success. The base addresses are read from the
 * preferences at each call, while the consent store's host list is a copy, so
 * `followAddressSettings` has to run after an address changes.
 */
#include "features/ai/data/agent_http_client.h"

#include "core/ai/ai_consent_store.h"
#include "core/network/api_config.h"
#include "core/network/reply_timeouts.h"
#include "platform/platform.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AgentHttpClient::AgentHttpClient(QObject* parent) : QObject(parent)
{
    // A redirect to another scheme, host or port is refused, so request headers that may hold a
    // service key stay with the origin they were meant for.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

void AgentHttpClient::setTimeouts(int connectMs, int receiveMs)
{
    m_connectMs = connectMs;
    m_receiveMs = receiveMs;
}

QString AgentHttpClient::withoutQuery(QString text, const QUrl& url)
{
    const QString bare = url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    // Qt can spell one address in several ways (percent-encoded, readable, or for display without
    // a password), and an error text may quote whichever it likes, so each spelling is replaced in
    // turn.
    text.replace(url.toString(QUrl::FullyEncoded), bare);
    text.replace(url.toString(), bare);
    text.replace(url.toDisplayString(), bare);
    // Any other address the text names (a redirect's) loses its query too.
    static const QRegularExpression query(u"(https?://[^\\s?#]+)[?#]\\S*"_s);
    text.replace(query, u"\\1"_s);
    return text;
}

namespace agent_http_detail {

QUrl baseFrom(const char* key, const char* fallback)
{
    // A preference that is unset or holds only blanks gives the fallback.
    const QString v = Platform::preferences().getString(QString::fromLatin1(key)).value_or(QString()).trimmed();
    return QUrl(v.isEmpty() ? QString::fromLatin1(fallback) : v);
}

QJsonValue decodeBody(const QByteArray& raw, const QByteArray& contentType)
{
    if (raw.isEmpty())
        return QJsonValue();
    const QByteArray t = raw.trimmed();
    // The first character counts as well as the declared type, so JSON sent as plain text is still
    // decoded. Text that does not parse falls through and is returned as a string, which keeps an
    // error page readable for the caller.
    if (contentType.contains("json") || t.startsWith('{') || t.startsWith('[')) {
        const auto doc = QJsonDocument::fromJson(raw);
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    return QString::fromUtf8(raw);
}

} // namespace agent_http_detail

QUrl AgentHttpClient::chatBase() { return agent_http_detail::baseFrom("ai_chat_base_url", "https://api.groq.com"); }
QUrl AgentHttpClient::cloudVoiceBase()
{
    return agent_http_detail::baseFrom("ai_tts_cloud_base_url", "https://texttospeech.googleapis.com");
}
QUrl AgentHttpClient::webVoiceBase() { return agent_http_detail::baseFrom("ai_tts_web_base_url", "https://translate.google.com"); }

void AgentHttpClient::followAddressSettings()
{
    QStringList hosts;
    // Two services pointed at the same host give one entry.
    for (const QUrl& u : {chatBase(), cloudVoiceBase(), webVoiceBase()})
        if (!hosts.contains(u.host()))
            hosts << u.host();
    AiConsentStore::setExternalHosts(hosts);
}

QCoro::Task<ApiResponse> AgentHttpClient::send(
    QByteArray method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers, QByteArray body, bool decodeJson)
{
    // Every address this client reaches is one of the assistant's outside services.
    const AiConsentScope scope = AiConsentStore::scopeForExternalUri(url).value_or(AiConsentScope::voiceAssistant);
    if (!AiConsentStore::has(scope)) {
        ApiError err(ApiError::Kind::Cancelled, u"AI data-sharing consent not given ("_s + aiConsentScopeName(scope) + u')');
        // The inner exception names the missing scope, which lets a caller tell a consent refusal
        // from other cancelled requests.
        err.setInner(std::make_shared<AiConsentRequiredException>(scope));
        throw err;
    }
    // The address is checked without its query, so the refusal text, thrown as it stands, has no
    // key from there to quote.
    const QString refusal = ApiConfig::refusalOf(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
    if (!refusal.isEmpty())
        throw ApiError(ApiError::Kind::Cancelled, refusal);

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply* reply = body.isEmpty() && method == "GET" ? m_network.sendCustomRequest(request, method)
                                                              : m_network.sendCustomRequest(request, method, body);
    // Connect and receive are timed apart, as the company server's client times them.
    ReplyTimeouts timeouts(reply, m_connectMs, m_receiveMs);
    // A reply that has already finished will not signal it again, so there is nothing to wait for.
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    timeouts.stop();
    // Deletion is only queued for the event loop, so the reads of `reply` below remain valid as
    // long as no `co_await` is put between here and the last of them.
    reply->deleteLater();

    // Asked before the reply's own error, so that a timeout is thrown with its own kind instead of
    // being sorted as a cancelled or dropped request.
    if (const auto timedOut = timeouts.timedOut())
        throw ApiError(*timedOut, u"request timed out"_s);
    ApiResponse response;
    // Without a status line the attribute is invalid and converts to 0, which is the mark for "no
    // HTTP answer" below.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.headers = reply->rawHeaderPairs();
    response.raw = reply->readAll();
    const QString errorText = withoutQuery(reply->errorString(), url);
    if (response.status == 0) {
        const int code = int(reply->error());
        // Qt numbers network errors from 1 and proxy errors from 101, both below 200. Host not
        // found (3) is a ConnectionError, an unknown protocol (301) is Unknown. Cancellation is 5,
        // inside the same range, so it has to be tested first.
        const ApiError::Kind kind = reply->error() == QNetworkReply::OperationCanceledError ? ApiError::Kind::Cancelled
            : code > 0 && code < 200                                                        ? ApiError::Kind::ConnectionError
                                                                                            : ApiError::Kind::Unknown;
        throw ApiError(kind, errorText);
    }
    if (decodeJson)
        response.body = agent_http_detail::decodeBody(response.raw, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
    // A connection cut before the declared length is a failure even when the network
    // layer reports none (a piece of audio cut short is no answer).
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // With 5000 bytes declared and 3200 received this throws. An answer without a declared length
    // skips the check.
    if (reply->error() == QNetworkReply::NoError && declared.isValid() && response.raw.size() < declared.toLongLong())
        throw ApiError(ApiError::Kind::ConnectionError, u"the connection closed before the whole answer arrived"_s, response);
    if (reply->error() != QNetworkReply::NoError && int(reply->error()) < 200)
        throw ApiError(ApiError::Kind::ConnectionError, errorText, response); // dropped mid-answer
    // Qt's errors from 200 up, such as 203 for a 404, reach this point and are reported by status.
    // The response goes along, so the service's own explanation can still be read.
    if (!response.isSuccess())
        throw ApiError(ApiError::Kind::BadResponse, u"HTTP %1"_s.arg(response.status), response);
    co_return response;
}

} // namespace brovan
