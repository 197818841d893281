#pragma once

#include "core/sync/pull/sse_parser.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

class QNetworkReply;

namespace brovan {

class ApiClient;

// One open text/event-stream answer of the company server. The bytes are decoded by
// one stateful UTF-8 decoder for the whole stream, so a character split between two
// chunks arrives whole; malformed bytes become replacement characters.
class SseConnection final : public QObject {
    Q_OBJECT
public:
    explicit SseConnection(QObject* parent = nullptr);
    ~SseConnection() override;

    // GET path (relative to the API base) with the bearer token and the stream headers.
    void open(ApiClient& api, const QString& path, const QList<QPair<QByteArray, QByteArray>>& headers = {});
    // Idempotent; emits nothing.
    void close();
    bool isClosed() const { return m_closed; }

signals:
    void eventReceived(const brovan::SseEvent& event);
    // The stream failed or the server ended it (reason for the log only).
    void ended(const QString& reason);

private:
    void onReadyRead();
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    SseParser m_parser;
    bool m_closed = false;
};

} // namespace brovan
