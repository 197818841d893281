/*
 * Holds one long-running GET and passes its bytes through m_parser, emitting each finished event
 * as it comes. Both reply signals lead here: readyRead delivers events, finished reports the end.
 * An empty m_reply means the reply has been let go, and m_closed is never reset, so a new stream
 * needs a new object.
 */
#include "core/sync/pull/sse_connection.h"

#include "core/network/api_client.h"

#include <QNetworkReply>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SseConnection::SseConnection(QObject* parent) : QObject(parent) { }

SseConnection::~SseConnection()
{
    close();
}

void SseConnection::open(ApiClient& api, const QString& path, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    QNetworkRequest request = api.prepareRequest(path);
    request.setRawHeader("Accept", "text/event-stream");
    request.setRawHeader("Cache-Control", "no-cache");
    // Set after the stream's own headers, so a header given by the caller replaces one of the same
    // name.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // A stream is quiet for long stretches: no inactivity time-out.
    request.setTransferTimeout(0);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = api.network().get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &SseConnection::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SseConnection::onFinished);
}

void SseConnection::onReadyRead()
{
    if (m_closed || !m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status reads as 0 while the reply has none; that is not taken for an error.
    if (status != 0 && (status < 200 || status > 299)) {
        // Detached before the abort: the abort finishes the reply at once, and its
        // finished signal must not report the same end a second time.
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->deleteLater();
        const QPointer self{this};
        reply->abort();
        if (self && !m_closed)
            emit ended(u"HTTP "_s + QString::number(status));
        return;
    }
    // A slot may close or delete this object during the emit, so self is tested before m_closed is
    // read. The rest of the chunk's events are then dropped; the list being walked is a separate
    // copy and stays valid.
    const QPointer self{this};
    for (const SseEvent& e : m_parser.addChunk(m_reply->readAll())) {
        emit eventReceived(e);
        if (!self || m_closed)
            return;
    }
}

void SseConnection::onFinished()
{
    if (m_closed || !m_reply)
        return;
    // Bytes that came with the end are read first, so their events go out before ended.
    if (m_reply->bytesAvailable() > 0)
        onReadyRead();
    // An error status met in that read has already dropped the reply and reported the end.
    if (m_closed || !m_reply)
        return;
    const QString reason = m_reply->error() == QNetworkReply::NoError ? u"stream ended"_s : m_reply->errorString();
    m_reply->deleteLater();
    // Cleared before the emit, so a slot that calls close finds no reply left to abort.
    m_reply = nullptr;
    emit ended(reason);
}

void SseConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        // Disconnected first, because abort emits finished at once and onFinished would be called
        // from here.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace brovan
