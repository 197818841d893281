#include "core/sync/pull/realtime_sync_service.h"

#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/sync/pull/sse_connection.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_scheduler.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

RealtimeSyncService::RealtimeSyncService(SyncController& controller, ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_api(api)
    , m_pullTimer(
          [this] {
              if (SyncScheduler::isSignedIn() && m_streamSession == ScopeTicket::currentSession())
                  m_controller.syncFromRealtime();
          },
          this)
    , m_reconnectTimer([this] { connectStream(); }, this)
{
}

RealtimeSyncService::~RealtimeSyncService()
{
    stop();
}

int RealtimeSyncService::reconnectBackoffMs(int attempt)
{
    const int n = std::clamp(attempt, 0, 6);
    return std::min(1000 << n, 60000);
}

bool RealtimeSyncService::isChangedSignal(const QString& event, const QString& data)
{
    if (event.trimmed() == u"connected"_s)
        return false;
    const QString d = data.trimmed();
    if (d.isEmpty())
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(d.toUtf8());
    return doc.isObject() && doc.object().value(u"type"_s) == QJsonValue(u"changed"_s);
}

bool RealtimeSyncService::isConnected() const
{
    return m_connection && !m_connection->isClosed();
}

void RealtimeSyncService::start()
{
    // A session that ended without a sign-out (a refused refresh) leaves it started; the
    // next one is signed in before its database is bound to its company, and nothing
    // connects for it until its sign-in starts it here.
    m_startedSession = ScopeTicket::currentSession();
    if (m_started) {
        // The stream of the session that ended lapsed, or is still open with its tokens:
        // the sign-in that starts it now opens its own.
        if (m_streamSession != ScopeTicket::currentSession() && SyncScheduler::isSignedIn()) {
            m_attempt = 0;
            connectStream();
        }
        return;
    }
    m_started = true;
    m_foreground = true;
    m_lifecycle = connect(&Platform::lifecycle(), &Lifecycle::stateChanged, this, [this](Lifecycle::State s) {
        const bool shown = s == Lifecycle::State::Resumed || s == Lifecycle::State::Inactive;
        if (!shown && m_foreground)
            pause();
        else if (shown && !m_foreground)
            resume();
    });
    connectStream();
}

void RealtimeSyncService::stop()
{
    m_pullTimer.stop();
    m_reconnectTimer.stop();
    closeConnection();
    disconnect(m_lifecycle);
    m_started = false;
    m_foreground = true;
    m_attempt = 0;
}

void RealtimeSyncService::pause()
{
    m_foreground = false;
    m_pullTimer.stop();
    m_reconnectTimer.stop();
    closeConnection();
}

void RealtimeSyncService::resume()
{
    m_foreground = true;
    m_attempt = 0;
    connectStream();
}

bool RealtimeSyncService::mayConnect() const
{
    return m_started && m_foreground && SyncScheduler::isSignedIn() && m_startedSession == ScopeTicket::currentSession();
}

void RealtimeSyncService::connectStream()
{
    if (!mayConnect()) {
        closeConnection();
        return;
    }
    m_reconnectTimer.stop();
    closeConnection();
    m_streamSession = ScopeTicket::currentSession();
    auto connection = std::make_unique<SseConnection>();
    SseConnection* raw = connection.get();
    connect(raw, &SseConnection::eventReceived, this, [this](const SseEvent& e) { onEvent(e); });
    connect(raw, &SseConnection::ended, this, [this] { scheduleReconnect(); }, Qt::QueuedConnection);
    m_connection = std::move(connection);
    emit connecting();
    try {
        raw->open(m_api, QString::fromLatin1(streamPath));
    } catch (...) {
        scheduleReconnect();
    }
}

void RealtimeSyncService::closeConnection()
{
    // Cleared before it closes, so a connect that overlaps never closes the new one.
    std::unique_ptr<SseConnection> old = std::move(m_connection);
    if (old) {
        old->disconnect(this);
        old->close();
    }
}

void RealtimeSyncService::scheduleReconnect()
{
    closeConnection();
    if (!mayConnect())
        return;
    const int delay = reconnectBackoffMs(m_attempt);
    ++m_attempt;
    m_reconnectTimer.start(delay);
}

void RealtimeSyncService::onEvent(const SseEvent& e)
{
    if (m_streamSession != ScopeTicket::currentSession()) {
        // The stream was opened with the tokens of a session that has ended (a sign-out,
        // a switch): its notices are another company's. It is closed (not from inside its
        // own signal) and opened again for the session there is now, if any.
        m_pullTimer.stop();
        m_reconnectTimer.start(0);
        return;
    }
    m_attempt = 0; // any event shows a working connection
    if (isChangedSignal(e.event, e.data) && !m_pullTimer.isActive())
        m_pullTimer.start(pullDelayMs);
}

} // namespace brovan
