/*
 * Routes the application's key presses to a handler. setActive installs or removes the object as
 * an event filter on the application, and eventFilter then picks out the presses to offer. The
 * held flag is one for the process, so setting it silences every filter without changing which are
 * active.
 */
#include "core/navigation/window_key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace brovan {

namespace {
bool& keysHeldByLock()
{
    static bool held = false;
    return held;
}
} // namespace

void WindowKeyFilter::setHeld(bool held)
{
    keysHeldByLock() = held;
}

bool WindowKeyFilter::isHeld()
{
    return keysHeldByLock();
}

WindowKeyFilter::WindowKeyFilter(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
}

WindowKeyFilter::~WindowKeyFilter()
{
    setActive(false);
}

bool WindowKeyFilter::setActive(bool active)
{
    // Installing a filter again would move it to the front, so a repeated call must not change who
    // is asked first.
    if (active == m_active)
        return false;
    if (!QCoreApplication::instance())
        return true;
    m_active = active;
    if (active)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    return true;
}

bool WindowKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The window gets the press first and hands it to the focused item; acting on the
    // window's copy alone sees each press once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && !isHeld()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The first test matters because calling an empty std::function throws.
        if (m_handler && m_handler(key->key(), key->modifiers(), key->isAutoRepeat())) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

Qt::KeyboardModifiers significantModifiers(Qt::KeyboardModifiers modifiers)
{
    // Ctrl with the keypad flag comes out as plain Ctrl, so callers can compare with ==.
    return modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
}

} // namespace brovan
