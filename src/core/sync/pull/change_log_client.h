#pragma once

#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/sync/pull/change_page.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <type_traits>
#include <vector>

namespace brovan {

class ApiClient;

// One row of the server's full export: its table (as sent) and its columns.
struct ExportRow {
    QJsonValue table;
    QJsonObject row;
};

// The HTTP side of the change-log pull: pairs this installation as a sync device, sends
// every change-log request with the device token, pairs once more when the server
// rejects the token, reads the head sequence number and downloads the first-time export.
// Keeps no state of its own: the token lives in the TokenStore.
class ChangeLogClient {
public:
    static constexpr auto deviceHeader = "x-device-token";

    explicit ChangeLogClient(ApiClient& api) : m_api(api) { }

    // The known device token, or a new pairing.
    QCoro::Task<QString> ensureDeviceToken() { return ensureDeviceToken(&m_api); }
    // POST /sync/devices; stores the token it is given.
    QCoro::Task<QString> pairDevice() { return pairDevice(&m_api); }
    // GET /sync/head: the integer part of "seq" (0 when absent).
    QCoro::Task<qint64> head();
    // The head, or none when it cannot be read for any reason.
    QCoro::Task<std::optional<qint64>> headIfKnown();
    // GET /sync/pull from the cursor, 500 changes at most.
    QCoro::Task<ChangePage> pull(qint64 cursor);
    // GET /sync/export as it came: newline-delimited JSON.
    QCoro::Task<QByteArray> exportText();
    // GET /sync/export, parsed on a worker thread.
    QCoro::Task<std::vector<ExportRow>> exportRows();

    // The export's newline-delimited JSON: the "row" lines, in their order; blank lines,
    // other line types, non-objects and lines that are not JSON are passed over.
    static std::vector<ExportRow> parseExportNdjson(const QByteArray& text);
    static QString deviceName(qint64 nowMs);
    static bool isUnauthorized(const std::exception_ptr& error);

    // Runs request(token) with the device token; a 401 answer forgets the token, pairs
    // again and runs it once more with the new one. Any other failure propagates.
    template <class Request>
    auto withRepair(Request request) -> std::invoke_result_t<Request&, QString>;

private:
    // Through the API client itself, not this client: a request may still be on its way
    // when the pull that made this client has ended and freed it.
    static QCoro::Task<QString> ensureDeviceToken(ApiClient* api);
    static QCoro::Task<QString> pairDevice(ApiClient* api);
    static void forgetDeviceToken();
    static QCoro::Task<ApiResponse> sendWithToken(ApiClient* api, ApiRequest request, QString token);

    ApiClient& m_api;
};

template <class Request>
auto ChangeLogClient::withRepair(Request request) -> std::invoke_result_t<Request&, QString>
{
    // Nothing of this client is read after the first wait: a page fetched ahead may
    // still be on its way when the pull has ended and the client is gone.
    ApiClient* api = &m_api;
    // The session the token was sent for: a 401 that arrives after a sign-out or a switch
    // speaks of that session's token, never of the one the next session holds.
    const quint64 session = ScopeTicket::currentSession();
    QString token = co_await ensureDeviceToken(api);
    try {
        auto first = request(token);
        co_return co_await std::move(first);
    } catch (...) {
        if (!isUnauthorized(std::current_exception()))
            throw;
    }
    // Only reached after a 401 (awaiting is not allowed inside the handler).
    if (session != ScopeTicket::currentSession())
        throw ScopeEnded();
    forgetDeviceToken();
    token = co_await pairDevice(api);
    auto second = request(token);
    co_return co_await std::move(second);
}

} // namespace brovan
