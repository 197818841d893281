#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace brovan {

// The application's lifecycle as views react to it: resumed (shown and in front),
// inactive (shown, focus elsewhere), hidden (window hidden or minimised), paused
// (the system suspended the application), detached (no window).
class Lifecycle : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum class State { Resumed, Inactive, Hidden, Paused, Detached };
    Q_ENUM(State)

    explicit Lifecycle(QObject* parent = nullptr);

    State state() const { return m_state; }

    static State derive(bool hasWindow, bool windowVisible, Qt::WindowStates windowStates, Qt::ApplicationState appState);

    // Follows this window and the application's state from now on.
    void track(QWindow* window);

    // Sets the state directly (tests, and platforms that report it themselves).
    void setState(State s);

signals:
    void stateChanged(brovan::Lifecycle::State state, brovan::Lifecycle::State previous);

private:
    void recompute();

    QPointer<QWindow> m_window;
    bool m_tracking = false;
    State m_state = State::Detached;
};

} // namespace brovan
