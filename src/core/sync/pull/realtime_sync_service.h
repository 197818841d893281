#pragma once

#include "core/sync/sync_timer.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <memory>

namespace brovan {

class ApiClient;
class SseConnection;
class SyncController;
struct SseEvent;

// Keeps one server-sent-events stream open while someone is signed in and the
// program is in the foreground. A "changed" notice runs a push and a pull 3 s after
// the first notice of a burst; a broken stream reconnects after 1, 2, 4, 8, 16, 32 and
// then 60 s, and any event received resets that count.
class RealtimeSyncService final : public QObject {
    Q_OBJECT
public:
    static constexpr auto streamPath = "/sync/stream"; // below the API base: /api/sync/stream
    static constexpr int pullDelayMs = 3000;

    RealtimeSyncService(SyncController& controller, ApiClient& api, QObject* parent = nullptr);
    ~RealtimeSyncService() override;

    void start();
    void stop();

    bool isStarted() const { return m_started; }
    bool isForeground() const { return m_foreground; }
    bool isConnected() const;
    int attempt() const { return m_attempt; }

    static int reconnectBackoffMs(int attempt);
    static bool isChangedSignal(const QString& event, const QString& data);

    SyncTimer& pullTimer() { return m_pullTimer; }
    SyncTimer& reconnectTimer() { return m_reconnectTimer; }

signals:
    // A connection was opened (tests follow the reconnects by it).
    void connecting();

private:
    void connectStream();
    void closeConnection();
    void scheduleReconnect();
    // Started, shown, signed in, in the session it was last started for.
    bool mayConnect() const;
    void onEvent(const SseEvent& e);
    void pause();
    void resume();

    SyncController& m_controller;
    ApiClient& m_api;
    std::unique_ptr<SseConnection> m_connection;
    // The session the stream was opened for (ScopeTicket::currentSession()).
    quint64 m_streamSession = 0;
    // The session it was last started for: it connects for no other.
    quint64 m_startedSession = 0;
    QMetaObject::Connection m_lifecycle;
    SyncTimer m_pullTimer;
    SyncTimer m_reconnectTimer;
    int m_attempt = 0;
    bool m_started = false;
    bool m_foreground = true;
};

} // namespace brovan
