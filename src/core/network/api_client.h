#pragma once

#include "core/network/api_error.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QHash>
#include <QIODevice>
#include <QObject>
#include <QUrlQuery>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QHttpMultiPart;

namespace brovan {

// One request of the API client beyond the four plain operations: any method, a
// multipart or raw body, extra headers, a byte download (no JSON decoding), a longer
// receive time-out. It passes through the same base options and guards.
struct ApiRequest {
    QByteArray method = "GET";
    QString path; // relative to the base URL ("/auth/me"), or an absolute URL
    QUrlQuery query;
    std::optional<QJsonValue> json; // a JSON body
    QByteArray rawBody; // another body, sent with contentType
    QByteArray contentType;
    // Builds a fresh multipart body for each send (a repeated request needs its own).
    std::function<QHttpMultiPart*()> multipart;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool decodeJson = true;
    std::optional<int> receiveTimeoutMs;
    // Called with (bytes sent, bytes total) while the body goes out (uploads).
    std::function<void(qint64, qint64)> uploadProgress;
    // Where a successful answer's body goes as it arrives (a large download saved to a
    // file), in place of `raw`: written a piece at a time, never held whole in memory.
    // An answer outside 200-299 is kept in `raw` as any other. Not decoded.
    QIODevice* saveBodyTo = nullptr;
    // Marks a request already repeated after a token refresh: it is never refreshed again.
    bool retried = false;
    // What makes two sends of a multipart form the same change (the file's path, size and
    // time): its body is built afresh for each send and cannot be compared.
    QByteArray sameChange;
    // The same for a form that sends a file: its path, size and last change, and `extra`
    // (the form's other fields).
    static QByteArray fileChange(const QString& filePath, const QByteArray& extra = {});
};

// A text field of a multipart form, its value in UTF-8.
void appendFormField(QHttpMultiPart* parts, const QByteArray& name, const QString& value);

// The form's file under the field "file", read from `filePath` as the upload goes, named
// `fileName` (a quote or a line break in it becomes '_', so the header stays whole) and typed
// `contentType`.
// A file that cannot be opened throws std::runtime_error with the system's words, and
// `parts` (the file's owner) is deleted first: the form is never sent.
void appendFormFile(QHttpMultiPart* parts, const QString& filePath, const QString& fileName, const QByteArray& contentType);

// Shared state of the one token refresh in progress; every 401 waiting on it gets its result.
class ApiRefreshSlot final : public QObject {
    Q_OBJECT
public:
    bool done = false;
    bool result = false;
    // The session it renews (ScopeTicket::currentSession() when it began).
    quint64 session = 0;
signals:
    void finished(bool ok);
};

// The one HTTP client for the company server's REST API: base URL + "/api", 20 s
// connect and receive time-outs, JSON headers, the signed-in user's bearer token
// (only towards the configured server), one shared token refresh for every request
// that meets an expired token, each repeated once; a failed refresh signs the user out.
// A 403 calls the profile-refresh hook at most every 30 seconds. Requests to the
// server's AI endpoints need the user's stored consent. Lives for the whole process.
class ApiClient final : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 20000;
    // Answers declared this large or larger are decoded on a worker thread.
    static constexpr qint64 backgroundDecodeBytes = 51200;
    // How much of an answer the network thread holds before the interface takes it.
    static constexpr qint64 readPieceBytes = 512 * 1024;
    static constexpr qint64 forbiddenHookIntervalMs = 30000;

    static ApiClient& instance();

    QCoro::Task<ApiResponse> getData(QString path, QUrlQuery query = {});
    QCoro::Task<ApiResponse> postData(QString path, QJsonValue body = QJsonValue());
    QCoro::Task<ApiResponse> patchData(QString path, QJsonObject body);
    QCoro::Task<ApiResponse> deleteData(QString path, QUrlQuery query = {});
    // Any other request (multipart uploads, downloads, other methods).
    // Every write to the company's server carries a request id: a write that brings none
    // (no "X-Client-Request-Id" header, no "clientRequestId" in its JSON body) is given
    // one as the header, kept for that change (its method, path, query and body) until
    // an answer settles it, so the same change sent again after a lost answer reuses it.
    // A success or a refusal (4xx) settles it, and so does a connection refused before
    // anything went; signing in ("/auth/...") and pairing the device carry none. A PUT,
    // PATCH or DELETE of a record keeps one id per record: another change of it sent
    // meanwhile is a new id, and so is the first change sent after that one (set false,
    // set true, set false again is three changes, never a replay of the first). The ids
    // are few (the oldest goes past a bound) and belong to the session: a sign-in,
    // sign-out or company switch forgets them. Writes that a screen must hold across a
    // restart go through `MoneyWrites`.
    QCoro::Task<ApiResponse> send(ApiRequest request);

    // The server's envelope: the "data" member of an object body (also when it is
    // null), otherwise the body itself.
    static QJsonValue unwrap(const ApiResponse& response);
    static QJsonValue unwrap(const QJsonValue& body);
    // The answer inside the envelope as the sign-in, refresh and settings calls read it:
    // the "data" member when it is present and not null, else the body itself.
    static QJsonValue answerOf(const QJsonValue& body);

    // For streamed answers: the request with the base options and the bearer token,
    // sent by the caller on network(). Throws ApiError (kind Cancelled) when the AI
    // consent guard refuses the address.
    QNetworkRequest prepareRequest(const QString& pathOrUrl, const QUrlQuery& query = {}) const;
    QNetworkAccessManager& network() { return m_network; }

    // The profile-refresh hook called on a 403 answer (at most every 30 seconds).
    static void setOnForbidden(std::function<void()> hook);

    // Time-outs of every request, the refresh included (tests shorten them).
    void setTimeouts(int connectMs, int receiveMs);
    int connectTimeoutMs() const { return m_connectMs; }
    int receiveTimeoutMs() const { return m_receiveMs; }
    // How long the answer to an upload of `bytes` may take once it is sent: the server
    // stores every row of a bulk file before it answers, so three receive times and one
    // more for each 256 KiB, at most 45 (15 minutes at the usual 20 s).
    int uploadAnswerTimeMs(qint64 bytes) const;

    // How many answers were decoded on a worker thread so far.
    static int backgroundDecodes() { return s_backgroundDecodes.load(); }

    // Forgets the hook, its last call, a refresh in progress and shortened time-outs.
    static void resetForTests();

    // Whether a request of this method to this path changes the company's data on the
    // server: any write but the session's, the device link's, the assistant's and the
    // notices' own bookkeeping.
    static bool writesCompanyData(const QByteArray& method, const QString& path);

signals:
    // A write to the company's data succeeded (an online document, a pushed row): what
    // the server now holds differs from what this device pulled last.
    void companyDataWritten();
    // The company's server answered a request (reached), or refused the connection or
    // was not found (not reached); time-outs and cut answers say neither.
    void serverReach(bool reached);

private:
    explicit ApiClient(QObject* parent = nullptr);

    struct Exchange;
    QCoro::Task<Exchange> exchange(QNetworkRequest request, QByteArray method, QByteArray body,
        std::function<QHttpMultiPart*()> multipart, int receiveMs, std::function<void(qint64, qint64)> progress = {},
        QIODevice* saveBodyTo = nullptr);
    QCoro::Task<ApiResponse> attempt(ApiRequest request);
    QCoro::Task<ApiResponse> sendKeyed(ApiRequest request);
    // Gives a write without a request id the one kept for its change (see send); the key
    // it is kept under and the id, when it is.
    struct KeptWriteId {
        QByteArray change;
        QString id;
        quint64 order = 0;
    };
    std::optional<std::pair<QString, QString>> keepWriteId(ApiRequest& request);
    void settleWriteId(const std::pair<QString, QString>& kept);
    QHash<QString, KeptWriteId> m_writeIds;
    quint64 m_writeOrder = 0;
    QCoro::Task<bool> refreshAccessToken();
    QCoro::Task<> runRefresh(std::shared_ptr<ApiRefreshSlot> slot);
    QCoro::Task<bool> performRefresh();
    void noteForbidden();
    static bool decodesInBackground(qint64 declared, qint64 received);

    QNetworkAccessManager m_network;
    std::shared_ptr<ApiRefreshSlot> m_refresh;
    std::function<void()> m_onForbidden;
    std::optional<qint64> m_lastForbiddenMs;
    int m_connectMs = defaultTimeoutMs;
    int m_receiveMs = defaultTimeoutMs;
    static std::atomic<int> s_backgroundDecodes;
};

} // namespace brovan
