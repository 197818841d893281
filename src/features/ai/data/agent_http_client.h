#pragma once

#include "core/network/api_error.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

namespace brovan {

// The voice agent's own client for its outside services (chat completions, the two
// speech services): its own connection pool, 15 s to connect and 20 s of silence while
// receiving, no bearer token. Every request needs the voice-assistant consent and an
// address that keys may travel to (https, or plain http on this machine only); a
// refusal fails as ApiError(Cancelled) before anything is sent. Failure texts never
// carry the address's query, where a service key may travel.
class AgentHttpClient final : public QObject {
    Q_OBJECT
public:
    static constexpr int connectTimeoutMs = 15000;
    static constexpr int receiveTimeoutMs = 20000;

    explicit AgentHttpClient(QObject* parent = nullptr);

    // A non-2xx status fails as ApiError(BadResponse) with the response.
    QCoro::Task<ApiResponse> send(QByteArray method, QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
        QByteArray body, bool decodeJson = true);
    void setTimeouts(int connectMs, int receiveMs);

    // The text with every form of the address replaced by the address without its query.
    static QString withoutQuery(QString text, const QUrl& url);
    // The address preferences (a base URL each), with their public defaults; the consent
    // store's list of outside hosts follows them.
    static QUrl chatBase();
    static QUrl cloudVoiceBase();
    static QUrl webVoiceBase();
    static void followAddressSettings();

private:
    QNetworkAccessManager m_network;
    int m_connectMs = connectTimeoutMs;
    int m_receiveMs = receiveTimeoutMs;
};

} // namespace brovan
