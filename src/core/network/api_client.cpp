#include "core/network/api_client.h"

#include "core/ai/ai_consent_store.h"
#include "core/auth/token_store.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_config.h"
#include "core/network/form_file_part.h"
#include "core/network/reply_timeouts.h"
#include "platform/platform.h"

#include <algorithm>
#include <stdexcept>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::atomic<int> ApiClient::s_backgroundDecodes{0};

struct ApiClient::Exchange {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::optional<ApiError::Kind> timedOut;
    QString errorString;
    int status = 0;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray raw;
    qint64 saved = 0; // body bytes written to the request's saveBodyTo
    QString saveError; // why writing them failed, when it did
    QByteArray contentType;
    qint64 declaredLength = -1;
};

ApiClient::ApiClient(QObject* parent)
    : QObject(parent)
{
    // Redirects stay on the same scheme and host only: a bearer token never follows
    // a redirect to another server.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // A request id kept for a write in doubt belongs to its session: another user or
    // company never replays it.
    connect(&TokenStore::instance(), &TokenStore::sessionChanged, this, [this] { m_writeIds.clear(); });
}

ApiClient& ApiClient::instance()
{
    static ApiClient* client = new ApiClient();
    return *client;
}

void ApiClient::setOnForbidden(std::function<void()> hook)
{
    instance().m_onForbidden = std::move(hook);
}

void ApiClient::setTimeouts(int connectMs, int receiveMs)
{
    m_connectMs = connectMs;
    m_receiveMs = receiveMs;
}

int ApiClient::uploadAnswerTimeMs(qint64 bytes) const
{
    const qint64 steps = 3 + std::max<qint64>(0, bytes) / (256 * 1024);
    return int(std::min<qint64>(45, steps) * m_receiveMs);
}

void ApiClient::resetForTests()
{
    auto& c = instance();
    c.m_onForbidden = nullptr;
    c.m_lastForbiddenMs.reset();
    c.m_refresh.reset();
    c.m_connectMs = defaultTimeoutMs;
    c.m_receiveMs = defaultTimeoutMs;
    c.m_writeIds.clear();
    c.m_network.clearAccessCache();
    c.m_network.clearConnectionCache();
}

QJsonValue ApiClient::unwrap(const QJsonValue& body)
{
    if (body.isObject()) {
        const QJsonObject o = body.toObject();
        if (o.contains(u"data"_s))
            return o.value(u"data"_s);
    }
    return body;
}

QJsonValue ApiClient::answerOf(const QJsonValue& body)
{
    if (body.isObject()) {
        const QJsonValue data = body.toObject().value(u"data"_s);
        if (!data.isUndefined() && !data.isNull())
            return data;
    }
    return body;
}

QJsonValue ApiClient::unwrap(const ApiResponse& response)
{
    return unwrap(response.body);
}

namespace {
QNetworkRequest jsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", "application/json");
    return request;
}
} // namespace

QNetworkRequest ApiClient::prepareRequest(const QString& pathOrUrl, const QUrlQuery& query) const
{
    QUrl url = ApiConfig::resolve(pathOrUrl);
    if (!query.isEmpty())
        url.setQuery(query);
    if (const auto scope = scopeForBrovanApiUri(url); scope && !AiConsentStore::has(*scope)) {
        ApiError err(ApiError::Kind::Cancelled,
            u"AI data-sharing consent not given ("_s + aiConsentScopeName(*scope) + u')');
        err.setInner(std::make_shared<AiConsentRequiredException>(*scope));
        throw err;
    }
    QNetworkRequest request = jsonRequest(url);
    const auto token = TokenStore::accessToken();
    // The token belongs to the company server alone: an absolute address taken from
    // server data (a file link, a redirect) never gets it.
    if (token && !token->isEmpty() && ApiConfig::isConfiguredServer(url))
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    return request;
}

QCoro::Task<ApiClient::Exchange> ApiClient::exchange(QNetworkRequest request, QByteArray method, QByteArray body,
    std::function<QHttpMultiPart*()> multipart, int receiveMs, std::function<void(qint64, qint64)> progress,
    QIODevice* saveBodyTo)
{
    QNetworkReply* reply = nullptr;
    if (multipart) {
        QHttpMultiPart* parts = multipart();
        reply = m_network.sendCustomRequest(request, method, parts);
        parts->setParent(reply);
    } else if (body.isEmpty() && (method == "GET" || method == "DELETE" || method == "HEAD")) {
        reply = m_network.sendCustomRequest(request, method);
    } else {
        reply = m_network.sendCustomRequest(request, method, body);
    }

    ReplyTimeouts timeouts(reply, m_connectMs, receiveMs);
    timeouts.watchUpload(reply);
    if (progress)
        connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) { progress(sent, total); });

    // The body is taken as it arrives, a bounded piece at a time (the network thread
    // waits while the piece is unread): reading a large answer (a 20 MB export) in one
    // go would copy it all at once and hold the interface for a tenth of a second.
    reply->setReadBufferSize(readPieceBytes);
    auto received = std::make_shared<QByteArray>();
    // A successful body with somewhere to go is written there piece by piece; whether it
    // is successful is known from the status, which comes before the first piece.
    struct Saving {
        bool wanted = false;
        QPointer<QIODevice> to;
        std::optional<bool> body; // decided at the first piece
        qint64 saved = 0;
        QString error;
    };
    auto saving = std::make_shared<Saving>();
    saving->wanted = saveBodyTo != nullptr;
    saving->to = saveBodyTo;
    const auto savePiece = [reply, saving](const QByteArray& piece) {
        if (!saving->body) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            saving->body = status >= 200 && status <= 299;
        }
        if (!*saving->body)
            return false;
        if (!saving->error.isEmpty())
            return true;
        if (!saving->to || saving->to->write(piece) != piece.size()) {
            saving->error = saving->to ? saving->to->errorString() : u"the file was closed"_s;
            reply->abort();
            return true;
        }
        saving->saved += piece.size();
        return true;
    };
    connect(reply, &QNetworkReply::readyRead, reply, [reply, received, saving, savePiece] {
        if (saving->wanted && (!saving->body || *saving->body)) {
            const QByteArray piece = reply->readAll();
            if (savePiece(piece))
                return;
            received->append(piece);
            return;
        }
        if (received->isEmpty()) {
            const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > 0)
                received->reserve(qsizetype(std::min<qint64>(declared.toLongLong(), qint64(1) << 30)));
        }
        received->append(reply->readAll());
    });

    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    timeouts.stop();

    Exchange ex;
    ex.error = reply->error();
    ex.timedOut = timeouts.timedOut();
    ex.errorString = reply->errorString();
    ex.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    ex.headers = reply->rawHeaderPairs();
    if (reply->isOpen()) {
        const QByteArray rest = reply->readAll();
        if (!(saving->wanted && !rest.isEmpty() && savePiece(rest)))
            received->append(rest);
    } else {
        received->clear(); // a broken-off answer is not read, as before
    }
    ex.raw = std::move(*received);
    ex.saved = saving->saved;
    ex.saveError = saving->error;
    ex.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    ex.declaredLength = length.isValid() ? length.toLongLong() : -1;
    reply->deleteLater();
    co_return ex;
}

namespace {
QJsonValue decodeNow(const QByteArray& raw, const QByteArray& contentType)
{
    if (raw.isEmpty())
        return QJsonValue();
    const QByteArray trimmed = raw.trimmed();
    const bool looksJson = contentType.contains("json") || trimmed.startsWith('{') || trimmed.startsWith('[');
    if (looksJson) {
        QJsonParseError err{};
        const auto doc = QJsonDocument::fromJson(raw, &err);
        if (err.error == QJsonParseError::NoError) {
            if (doc.isObject())
                return doc.object();
            if (doc.isArray())
                return doc.array();
        }
        // Scalars at top level ("true", "42") are not documents for Qt; wrap to read them.
        const auto wrapped = QJsonDocument::fromJson("[" + raw + "]", &err);
        if (err.error == QJsonParseError::NoError && wrapped.array().size() == 1)
            return wrapped.array().first();
    }
    return QString::fromUtf8(raw);
}

ApiError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return ApiError::Kind::Cancelled;
    case QNetworkReply::TimeoutError:
        return ApiError::Kind::ConnectionTimeout;
    default:
        break;
    }
    // Errors below 100 are the network layer's (refused, unreachable, dropped, TLS),
    // 101-199 the proxy's: the server could not be reached.
    if (int(error) > 0 && int(error) < 200)
        return ApiError::Kind::ConnectionError;
    return ApiError::Kind::Unknown;
}
} // namespace

bool ApiClient::decodesInBackground(qint64 declared, qint64 received)
{
    return (declared >= 0 ? declared : received) >= backgroundDecodeBytes;
}

QCoro::Task<ApiResponse> ApiClient::attempt(ApiRequest req)
{
    QNetworkRequest request = prepareRequest(req.path, req.query);
    for (const auto& [name, value] : req.headers)
        request.setRawHeader(name, value);
    QByteArray body = req.rawBody;
    if (req.json) {
        const QJsonValue& j = *req.json;
        body = j.isObject() ? QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact)
            : j.isArray()   ? QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact)
                            : QByteArray();
    } else if (!req.contentType.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, req.contentType);
    }
    if (req.multipart)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant()); // the multipart sets its own

    const Exchange ex = co_await exchange(request, req.method, body, req.multipart, req.receiveTimeoutMs.value_or(m_receiveMs),
        req.uploadProgress, req.saveBodyTo);
    if (!ex.saveError.isEmpty())
        throw std::runtime_error(ex.saveError.toStdString());

    if (ex.timedOut)
        throw ApiError(*ex.timedOut, u"request timed out"_s);
    ApiResponse response;
    response.status = ex.status;
    response.headers = ex.headers;
    response.raw = ex.raw;
    const ApiError::Kind kind = kindOf(ex.error);
    if (ex.status == 0) {
        ApiError failure(ex.error == QNetworkReply::NoError ? ApiError::Kind::Unknown : kind, ex.errorString);
        failure.setNetworkError(ex.error);
        throw failure;
    }
    // A connection cut before the declared length arrived is a failure even when the
    // network layer reports none: the cut answer of a committed write must not read as
    // a success without its id. (A compressed answer's declared length is not that of
    // the bytes read, so it is left to the network layer.)
    bool encoded = false;
    for (const auto& [name, value] : ex.headers)
        encoded = encoded || name.compare("content-encoding", Qt::CaseInsensitive) == 0;
    if (ex.error == QNetworkReply::NoError && !encoded && req.method != "HEAD" && ex.declaredLength >= 0
        && ex.raw.size() + ex.saved < ex.declaredLength)
        throw ApiError(ApiError::Kind::ConnectionError, u"the connection closed before the whole answer arrived"_s, response);
    if (req.decodeJson && ex.saved == 0) {
        if (decodesInBackground(ex.declaredLength, ex.raw.size())) {
            // Lists of thousands of rows would stall the interface for a noticeable moment.
            ++s_backgroundDecodes;
            QFuture<QJsonValue> decoding
                = QtConcurrent::run([raw = ex.raw, type = ex.contentType] { return decodeNow(raw, type); });
            co_await decoding;
            response.body = decoding.result();
        } else {
            response.body = decodeNow(ex.raw, ex.contentType);
        }
    }
    if (ex.error != QNetworkReply::NoError && kind == ApiError::Kind::ConnectionError)
        throw ApiError(kind, ex.errorString, response); // dropped in the middle of the answer
    if (!response.isSuccess())
        throw ApiError(ApiError::Kind::BadResponse, u"HTTP %1"_s.arg(ex.status), response);
    co_return response;
}

void ApiClient::noteForbidden()
{
    if (!m_onForbidden)
        return;
    const qint64 now = Platform::clock().nowMs();
    // Check and update together, before the call: a burst of 403 answers calls it once.
    if (m_lastForbiddenMs && now - *m_lastForbiddenMs <= forbiddenHookIntervalMs)
        return;
    m_lastForbiddenMs = now;
    auto hook = m_onForbidden;
    hook();
}

// A 401 on these speaks of the credentials sent, not of the session: renewing the
// session and sending them again would change nothing (and send a password twice).
static bool isAuthenticationPath(const QString& path)
{
    return path == u"/auth/refresh"_s || path == u"/auth/login"_s || path == u"/auth/switch-company"_s;
}

bool ApiClient::writesCompanyData(const QByteArray& method, const QString& path)
{
    if (method == "GET" || method == "HEAD" || method == "OPTIONS")
        return false;
    static const QString bookkeeping[] = {u"/auth"_s, u"/sync"_s, u"/ai"_s, u"/notifications"_s, u"/devices"_s};
    for (const QString& prefix : bookkeeping)
        if (path == prefix || path.startsWith(prefix + u'/'))
            return false;
    return ApiConfig::isConfiguredServer(ApiConfig::resolve(path));
}

QByteArray ApiRequest::fileChange(const QString& filePath, const QByteArray& extra)
{
    const QFileInfo info(filePath);
    return info.absoluteFilePath().toUtf8() + '\n' + QByteArray::number(info.size()) + '\n'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n' + extra;
}

void appendFormField(QHttpMultiPart* parts, const QByteArray& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"") + name + '"');
    part.setBody(value.toUtf8());
    parts->append(part);
}

void appendFormFile(QHttpMultiPart* parts, const QString& filePath, const QString& fileName, const QByteArray& contentType)
{
    auto* file = new QFile(filePath, parts);
    if (!file->open(QIODevice::ReadOnly)) {
        const std::string why = file->errorString().toStdString();
        delete parts;
        throw std::runtime_error(why);
    }
    QHttpPart part = formFilePart(fileName, contentType);
    part.setBodyDevice(file);
    parts->append(part);
}

std::optional<std::pair<QString, QString>> ApiClient::keepWriteId(ApiRequest& r)
{
    if (r.method != "POST" && r.method != "PUT" && r.method != "PATCH" && r.method != "DELETE")
        return std::nullopt;
    if (!ApiConfig::isConfiguredServer(ApiConfig::resolve(r.path)))
        return std::nullopt;
    static const QString unkeyed[] = {u"/auth"_s, u"/devices"_s, u"/sync/devices"_s};
    for (const QString& prefix : unkeyed)
        if (r.path == prefix || r.path.startsWith(prefix + u'/'))
            return std::nullopt;
    static const QByteArray header = QByteArrayLiteral("X-Client-Request-Id");
    for (const auto& [name, value] : std::as_const(r.headers))
        if (name.compare(header, Qt::CaseInsensitive) == 0 && !value.isEmpty())
            return std::nullopt;
    if (r.json && r.json->isObject()) {
        const QJsonValue id = r.json->toObject().value(u"clientRequestId"_s);
        if (id.isString() && !id.toString().isEmpty())
            return std::nullopt;
    }
    QByteArray change;
    if (r.multipart) {
        // A form nobody said how to compare: its own id, not kept.
        if (r.sameChange.isEmpty()) {
            r.headers.append({header, QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8()});
            return std::nullopt;
        }
        change = r.sameChange;
    } else if (r.json) {
        const QJsonValue& j = *r.json;
        change = j.isObject() ? QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact)
            : j.isArray()     ? QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact)
                              : QByteArray();
    } else {
        change = r.rawBody;
    }
    // A POST adds (a record, a movement): each body its own change, kept side by side.
    // A PUT, PATCH or DELETE sets its record: one kept id per record, for its latest
    // change, so a change sent after another one of the same record is never taken by
    // the server for a replay of an earlier one.
    const QByteArray route = r.path.toUtf8() + '?' + r.query.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray what = QCryptographicHash::hash(r.method + '\n' + change, QCryptographicHash::Sha256);
    const bool adds = r.method == "POST";
    const QByteArray keyHash = QCryptographicHash::hash(adds ? "POST " + route + '\n' + what : route,
        QCryptographicHash::Sha256);
    const QString key = currentDbScope().digest() + u'|' + QString::fromLatin1(keyHash.toHex());
    auto it = m_writeIds.find(key);
    if (it == m_writeIds.end() || it->change != what) {
        // Few writes are in doubt at once: past the bound the oldest is forgotten.
        constexpr qsizetype bound = 256;
        if (it == m_writeIds.end() && m_writeIds.size() >= bound) {
            auto oldest = m_writeIds.begin();
            for (auto o = m_writeIds.begin(); o != m_writeIds.end(); ++o)
                if (o->order < oldest->order)
                    oldest = o;
            m_writeIds.erase(oldest);
        }
        it = m_writeIds.insert(key, KeptWriteId{what, QUuid::createUuid().toString(QUuid::WithoutBraces), 0});
    }
    it->order = ++m_writeOrder;
    r.headers.append({header, it->id.toUtf8()});
    return std::pair{key, it->id};
}

void ApiClient::settleWriteId(const std::pair<QString, QString>& kept)
{
    // Only the id this write went with: a later change of the record keeps its own.
    const auto it = m_writeIds.constFind(kept.first);
    if (it != m_writeIds.constEnd() && it->id == kept.second)
        m_writeIds.erase(it);
}

QCoro::Task<ApiResponse> ApiClient::send(ApiRequest request)
{
    const std::optional<std::pair<QString, QString>> kept = keepWriteId(request);
    if (!kept)
        co_return co_await sendKeyed(std::move(request));
    try {
        ApiResponse answer = co_await sendKeyed(std::move(request));
        settleWriteId(*kept);
        co_return answer;
    } catch (const ApiError& e) {
        // Settled: refused, or nothing went. Any other failure may have been done there.
        if (e.nothingReachedServer() || e.isClientError())
            settleWriteId(*kept);
        throw;
    }
}

QCoro::Task<ApiResponse> ApiClient::sendKeyed(ApiRequest request)
{
    std::optional<ApiError> failure;
    // The session the request goes for: its 401 renews that session's tokens alone, and
    // one that arrives after a sign-out or a switch neither renews nor signs out the
    // session that followed. (A reset of the database alone ends no session.)
    const quint64 session = ScopeTicket::currentSession();
    const auto sameSession = [session] { return session == ScopeTicket::currentSession(); };
    const bool ownServer = ApiConfig::isConfiguredServer(ApiConfig::resolve(request.path));
    try {
        ApiResponse answer = co_await attempt(request);
        if (ownServer)
            emit serverReach(true);
        if (writesCompanyData(request.method, request.path))
            emit companyDataWritten();
        co_return answer;
    } catch (const ApiError& e) {
        failure = e;
    }

    if (ownServer && (failure->hasResponse() || failure->nothingReachedServer()))
        emit serverReach(failure->hasResponse());
    const int status = failure->status().value_or(0);
    if (status == 403)
        noteForbidden();
    // Only the company server's 401 speaks about this session: an answer of another
    // address (a file link, a service named in server data) never refreshes the
    // tokens or signs anybody out.
    if (status == 401 && !isAuthenticationPath(request.path)
        && ApiConfig::isConfiguredServer(ApiConfig::resolve(request.path))) {
        if (!sameSession())
            throw *failure;
        if (TokenStore::refreshToken().has_value()) {
            if (request.retried)
                throw *failure;
            const bool renewed = co_await refreshAccessToken();
            // A refresh that outlived its session was thrown away: the request fails,
            // and is never sent again under the session that came since.
            if (!sameSession())
                throw *failure;
            if (renewed) {
                request.retried = true;
                co_return co_await sendKeyed(request);
            }
        }
        // The session cannot be renewed: signed out; the request still fails.
        co_await TokenStore::clear();
    }
    throw *failure;
}

QCoro::Task<bool> ApiClient::refreshAccessToken()
{
    // A refresh begun for an earlier session renews nothing of this one.
    if (m_refresh && m_refresh->session != ScopeTicket::currentSession())
        m_refresh.reset();
    if (!m_refresh) {
        auto slot = std::make_shared<ApiRefreshSlot>();
        slot->session = ScopeTicket::currentSession();
        m_refresh = slot;
        runRefresh(slot);
    }
    auto slot = m_refresh ? m_refresh : nullptr;
    if (!slot)
        co_return false;
    if (!slot->done)
        co_await qCoro(slot.get(), &ApiRefreshSlot::finished);
    co_return slot->result;
}

QCoro::Task<> ApiClient::runRefresh(std::shared_ptr<ApiRefreshSlot> slot)
{
    bool ok = false;
    try {
        ok = co_await performRefresh();
    } catch (...) {
        ok = false;
    }
    slot->result = ok;
    slot->done = true;
    if (m_refresh == slot)
        m_refresh.reset();
    emit slot->finished(ok);
}

QCoro::Task<bool> ApiClient::performRefresh()
{
    const auto refresh = TokenStore::refreshToken();
    if (!refresh || refresh->isEmpty())
        co_return false;
    // A bare request: no bearer token and no guards, but the same time-outs, so a hung
    // refresh cannot stall every request waiting on it.
    const QNetworkRequest request = jsonRequest(ApiConfig::resolve(u"/auth/refresh"_s));
    const QByteArray body = QJsonDocument(QJsonObject{{u"refreshToken"_s, *refresh}}).toJson(QJsonDocument::Compact);
    const quint64 session = ScopeTicket::currentSession();
    const Exchange ex = co_await exchange(request, "POST", body, nullptr, m_receiveMs);
    // The answer belongs to the sign-in that asked: after a sign-out, a switch or a new
    // sign-in it is thrown away, and nothing of it is kept or stored.
    if (session != ScopeTicket::currentSession())
        co_return false;
    if (ex.timedOut || ex.error != QNetworkReply::NoError || ex.status < 200 || ex.status > 299)
        co_return false;
    const QJsonValue answer = answerOf(decodeNow(ex.raw, ex.contentType));
    if (!answer.isObject())
        co_return false;
    const QJsonObject o = answer.toObject();
    const QJsonValue access = o.value(u"accessToken"_s);
    const QJsonValue newRefresh = o.value(u"refreshToken"_s);
    if (!access.isString())
        co_return false;
    if (!newRefresh.isUndefined() && !newRefresh.isNull() && !newRefresh.isString())
        co_return false;
    // Computed apart: g++ 12 destroys a temporary of a conditional expression twice
    // when it sits inside a co_await.
    std::optional<QString> keptRefresh = *refresh;
    if (newRefresh.isString())
        keptRefresh = newRefresh.toString();
    const QString newAccess = access.toString();
    co_await TokenStore::updateAccess(newAccess, keptRefresh);
    co_return true;
}

namespace {

// One of the four plain operations: a query or a JSON body.
ApiRequest plainRequest(QByteArray method, QString path, QUrlQuery query, std::optional<QJsonValue> json)
{
    ApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.query = std::move(query);
    r.json = std::move(json);
    return r;
}

} // namespace

QCoro::Task<ApiResponse> ApiClient::getData(QString path, QUrlQuery query)
{
    co_return co_await send(plainRequest("GET", path, query, std::nullopt));
}

QCoro::Task<ApiResponse> ApiClient::postData(QString path, QJsonValue body)
{
    co_return co_await send(plainRequest("POST", path, {}, body));
}

QCoro::Task<ApiResponse> ApiClient::patchData(QString path, QJsonObject body)
{
    co_return co_await send(plainRequest("PATCH", path, {}, QJsonValue(body)));
}

QCoro::Task<ApiResponse> ApiClient::deleteData(QString path, QUrlQuery query)
{
    co_return co_await send(plainRequest("DELETE", path, query, std::nullopt));
}

} // namespace brovan
