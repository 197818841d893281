/*
 * Turns a tracked window's visibility and the application's state into one lifecycle state.
 * Signals from either lead to recompute, which reads both afresh and passes the derived state to
 * setState. A state set directly lasts only until the next recompute.
 */
#include "platform/lifecycle.h"

#include <QGuiApplication>

namespace brovan {

Lifecycle::Lifecycle(QObject* parent) : QObject(parent) { }

Lifecycle::State Lifecycle::derive(bool hasWindow, bool windowVisible, Qt::WindowStates windowStates, Qt::ApplicationState appState)
{
    if (!hasWindow)
        return State::Detached;
    // The order of the checks decides: suspension outranks visibility, and a minimised window is
    // Hidden even while the application is active.
    if (appState == Qt::ApplicationSuspended)
        return State::Paused;
    if (!windowVisible || (windowStates & Qt::WindowMinimized))
        return State::Hidden;
    if (appState == Qt::ApplicationActive)
        return State::Resumed;
    return State::Inactive;
}

void Lifecycle::track(QWindow* window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window) {
        connect(window, &QWindow::visibleChanged, this, &Lifecycle::recompute);
        connect(window, &QWindow::windowStateChanged, this, &Lifecycle::recompute);
        // Queued, so recompute runs after the window's destructor has finished; the QPointer has
        // cleared itself by then.
        connect(window, &QObject::destroyed, this, &Lifecycle::recompute, Qt::QueuedConnection);
    }
    // Connected once, however many windows are tracked; otherwise each application change would
    // run recompute several times.
    if (!m_tracking && qGuiApp) {
        m_tracking = true;
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &Lifecycle::recompute);
    }
    recompute();
}

void Lifecycle::recompute()
{
    const bool has = !m_window.isNull();
    setState(derive(has, has && m_window->isVisible(), has ? m_window->windowStates() : Qt::WindowNoState,
        qGuiApp ? qGuiApp->applicationState() : Qt::ApplicationActive));
}

void Lifecycle::setState(State s)
{
    if (s == m_state)
        return;
    const State previous = m_state;
    m_state = s;
    emit stateChanged(s, previous);
}

} // namespace brovan
