/*
 * Fetches the three things the change log offers a paired device: its head, a page of changes and
 * the full export. Each request is built by a callback that receives the device token and is run
 * through withRepair. Pairing asks the server for a token and stores it, and later calls reuse the
 * stored one. The export arrives as raw text and is turned into rows on a worker thread, while the
 * head and the pages are small answers read in place.
 */
#include "core/sync/pull/change_log_client.h"

#include "core/auth/token_store.h"
#include "core/network/api_client.h"
#include "core/database/scope_ticket.h"
#include "core/sync/apply/json_coerce.h"
#include "platform/platform.h"

#include <QCoroFuture>
#include <QFuture>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The payload of a pairing or head answer: "data" when present and not null, else the
// body; a body that is not an object reads as an empty object.
QJsonObject payloadOf(const QJsonValue& body)
{
    if (!body.isObject())
        return {};
    const QJsonValue data = body.toObject().value(u"data"_s);
    if (data.isUndefined() || data.isNull())
        return body.toObject();
    // A "data" that is no object, such as a list, turns into an empty object here, so the look-ups
    // that follow find nothing.
    return data.toObject();
}

// The token is taken by value so that the coroutine keeps its own copy while the request is under
// way.
QCoro::Task<ApiResponse> sendHeadRequest(ApiClient* api, QString token)
{
    ApiRequest req;
    req.method = "GET";
    req.path = u"/sync/head"_s;
    req.headers.append({QByteArray(ChangeLogClient::deviceHeader), token.toUtf8()});
    co_return co_await api->send(std::move(req));
}

QCoro::Task<ApiResponse> sendExportRequest(ApiClient* api, QString token)
{
    ApiRequest req;
    req.method = "GET";
    req.path = u"/sync/export"_s;
    req.decodeJson = false; // newline-delimited text, parsed apart on a worker thread
    req.headers.append({QByteArray(ChangeLogClient::deviceHeader), token.toUtf8()});
    co_return co_await api->send(std::move(req));
}

} // namespace

void ChangeLogClient::forgetDeviceToken()
{
    TokenStore::forgetDeviceToken();
}

bool ChangeLogClient::isUnauthorized(const std::exception_ptr& error)
{
    return answerStatusOf(error) == 401;
}

// The time in milliseconds tells devices apart: 1700000000000 gives "mobile-1700000000000".
QString ChangeLogClient::deviceName(qint64 nowMs)
{
    return u"mobile-"_s + QString::number(nowMs);
}

// A stored token is returned without asking the server; whether it is still accepted shows only
// when a request uses it.
QCoro::Task<QString> ChangeLogClient::ensureDeviceToken(ApiClient* api)
{
    if (const auto known = TokenStore::deviceToken())
        co_return *known;
    co_return co_await pairDevice(api);
}

QCoro::Task<QString> ChangeLogClient::pairDevice(ApiClient* api)
{
    const QJsonValue body = QJsonObject{{u"deviceName"_s, deviceName(Platform::clock().nowMs())}};
    // Taken before the request leaves, so that the check after the wait compares with the session
    // that asked. The token is saved only after that check.
    const ScopeTicket session;
    auto send = api->postData(u"/sync/devices"_s, body);
    const ApiResponse response = co_await std::move(send);
    // Paired for the session that asked: the session since pairs on its own.
    session.check();
    const QJsonValue token = payloadOf(response.body).value(u"deviceToken"_s);
    if (!token.isString())
        throw std::runtime_error("device pairing: the answer holds no device token");
    const QString value = token.toString();
    auto save = TokenStore::saveDeviceToken(value);
    co_await std::move(save);
    co_return value;
}

// A missing or null "seq" reads as 0. Anything else must be a JSON number, whole and not negative:
// both the text "42" and the number -1 throw.
QCoro::Task<qint64> ChangeLogClient::head()
{
    ApiClient* api = &m_api;
    auto request = withRepair([api](QString token) { return sendHeadRequest(api, std::move(token)); });
    const ApiResponse response = co_await std::move(request);
    const QJsonValue seq = payloadOf(response.body).value(u"seq"_s);
    if (seq.isUndefined() || seq.isNull())
        co_return 0;
    const auto n = seq.isDouble() ? coerceInt(seq) : std::nullopt;
    if (n && *n >= 0)
        co_return *n;
    throw std::runtime_error("change-log head: \"seq\" is not a whole number in range");
}

// Turns every failure into "unknown", whatever its cause, so the caller needs a cursor of its own
// to fall back on.
QCoro::Task<std::optional<qint64>> ChangeLogClient::headIfKnown()
{
    std::optional<qint64> out;
    try {
        auto read = head();
        out = co_await std::move(read);
    } catch (...) {
        out.reset();
    }
    co_return out;
}

QCoro::Task<ChangePage> ChangeLogClient::pull(qint64 cursor)
{
    ApiClient* api = &m_api;
    auto request = withRepair([api, cursor](QString token) { return ChangePage::request(*api, cursor, std::move(token)); });
    co_return co_await std::move(request);
}

QCoro::Task<QByteArray> ChangeLogClient::exportText()
{
    ApiClient* api = &m_api;
    auto request = withRepair([api](QString token) { return sendExportRequest(api, std::move(token)); });
    const ApiResponse response = co_await std::move(request);
    co_return response.raw;
}

QCoro::Task<std::vector<ExportRow>> ChangeLogClient::exportRows()
{
    auto download = exportText();
    const QByteArray raw = co_await std::move(download);
    // A large export would hold the interface for seconds: parse it on a worker thread.
    QFuture<std::vector<ExportRow>> parsing = QtConcurrent::run([raw] { return parseExportNdjson(raw); });
    co_await parsing;
    co_return parsing.takeResult();
}

// Reads one JSON object per line and keeps those of type "row" that hold a row object. Broken or
// other lines are skipped without an error, so a cut-off last line loses only itself.
std::vector<ExportRow> ChangeLogClient::parseExportNdjson(const QByteArray& text)
{
    std::vector<ExportRow> rows;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Runs up to and including n, so text without a final line break still yields its last line;
    // the extra empty line after a final break is skipped below. For "a\r\nb" the starts are 0 and
    // 3, and then 5 ends the loop.
    while (start <= n) {
        // A line ends at LF, CR LF or a lone CR.
        qsizetype end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArray line = text.mid(start, end - start).trimmed();
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
            ++end;
        start = end + 1;
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            continue;
        const QJsonObject o = doc.object();
        if (o.value(u"type"_s).toString() != u"row"_s || !o.value(u"row"_s).isObject())
            continue;
        // The table stays a raw JSON value, in whatever form the export gave it; seeding turns it
        // to text only to rank it.
        rows.push_back(ExportRow{o.value(u"table"_s), o.value(u"row"_s).toObject()});
    }
    return rows;
}

} // namespace brovan
