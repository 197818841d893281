#pragma once

#include "core/network/api_error.h"

#include <memory>
#include <optional>

class QNetworkReply;
class QTimer;

namespace brovan {

// The waits of one request, timed apart so that a failure says which one ran out (Qt
// has one inactivity time-out): the connection, until the request is sent, then the
// answer, restarted by each piece that arrives. A wait that runs out aborts the reply.
class ReplyTimeouts {
public:
    // Starts the connection wait; the timer belongs to the reply.
    ReplyTimeouts(QNetworkReply* reply, int connectMs, int receiveMs);

    // Also times an upload: once a byte is sent the wait is the send's, restarted by
    // each piece sent.
    void watchUpload(QNetworkReply* reply);
    // The reply is finished: no wait runs on.
    void stop();
    // The wait that ran out, if one did.
    std::optional<ApiError::Kind> timedOut() const { return *m_timedOut; }

private:
    std::shared_ptr<ApiError::Kind> m_phase;
    std::shared_ptr<std::optional<ApiError::Kind>> m_timedOut;
    QTimer* m_timer;
    int m_receiveMs;
};

} // namespace brovan
