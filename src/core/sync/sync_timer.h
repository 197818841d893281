#pragma once

#include "core/database/scope_ticket.h"

#include <QObject>
#include <QTimer>
#include <functional>

namespace brovan {

// A single-shot timer of the sync engine that tests can read (is it running, with what
// delay) and fire at once, so the timing rules are checked without waiting. It belongs
// to the session it was started in: once that has ended (a sign-out, another sign-in, a
// switch), firing does nothing, also when the next session has started the engine again.
class SyncTimer final : public QObject {
    Q_OBJECT
public:
    explicit SyncTimer(std::function<void()> onFire, QObject* parent = nullptr)
        : QObject(parent), m_onFire(std::move(onFire))
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
    }
    // Starts anew with this delay (a running timer is restarted).
    void start(int ms)
    {
        m_session = SessionTicket();
        m_intervalMs = ms;
        m_timer.start(ms);
    }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    int intervalMs() const { return m_intervalMs; }
    // Fires now, as if the delay had passed.
    void fireNow()
    {
        if (!m_timer.isActive())
            return;
        m_timer.stop();
        fire();
    }

private:
    void fire()
    {
        if (m_session)
            m_onFire();
    }

    QTimer m_timer;
    std::function<void()> m_onFire;
    int m_intervalMs = 0;
    SessionTicket m_session;
};

} // namespace brovan
