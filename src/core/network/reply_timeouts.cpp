/*
 * Times one request with a single timer that is restarted as the reply's signals move the phase
 * on. The phase says which wait is running, and becomes the reported reason if the timer fires.
 */
#include "core/network/reply_timeouts.h"

#include <QNetworkReply>
#include <QTimer>

namespace brovan {

ReplyTimeouts::ReplyTimeouts(QNetworkReply* reply, int connectMs, int receiveMs)
    : m_phase(std::make_shared<ApiError::Kind>(ApiError::Kind::ConnectionTimeout)),
      m_timedOut(std::make_shared<std::optional<ApiError::Kind>>()), m_timer(new QTimer(reply)), m_receiveMs(receiveMs)
{
    QTimer* timer = m_timer;
    timer->setSingleShot(true);
    // The handlers share phase and result through shared pointers, so they need no ReplyTimeouts
    // object to stay alive.
    QObject::connect(timer, &QTimer::timeout, reply, [reply, phase = m_phase, timedOut = m_timedOut] {
        *timedOut = *phase;
        // Aborting emits finished at once, so the reason has to be recorded before it.
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, timer, [timer, phase = m_phase, receiveMs] {
        *phase = ApiError::Kind::ReceiveTimeout;
        timer->start(receiveMs);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer, [timer, phase = m_phase, receiveMs](qint64, qint64) {
        if (*phase == ApiError::Kind::ReceiveTimeout)
            timer->start(receiveMs);
    });
    timer->start(connectMs);
}

void ReplyTimeouts::watchUpload(QNetworkReply* reply)
{
    QObject::connect(reply, &QNetworkReply::uploadProgress, m_timer,
        [timer = m_timer, phase = m_phase, receiveMs = m_receiveMs](qint64 sent, qint64) {
            // A progress report of 0 bytes leaves the connection wait running.
            if (sent > 0 && *phase == ApiError::Kind::ConnectionTimeout)
                *phase = ApiError::Kind::SendTimeout;
            if (*phase != ApiError::Kind::ConnectionTimeout)
                timer->start(receiveMs);
        });
}

void ReplyTimeouts::stop()
{
    // The reply owns the timer: call this before the reply is deleted.
    m_timer->stop();
}

} // namespace brovan
