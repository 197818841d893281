#pragma once

#include <QObject>
#include <functional>

namespace brovan {

// A process-wide keyboard handler: while active it sees every key press that reaches a
// window before any item does (a focused text field included), and consumes it when
// the handler says so. The handler installed last is asked first.
class WindowKeyFilter final : public QObject {
    Q_OBJECT
public:
    // key, modifiers, auto-repeat → consumed
    using Handler = std::function<bool(int, Qt::KeyboardModifiers, bool)>;

    explicit WindowKeyFilter(Handler handler, QObject* parent = nullptr);
    ~WindowKeyFilter() override;

    // Gives whether `active` differs from the state held: the owner's cue to announce it.
    bool setActive(bool active);
    bool isActive() const { return m_active; }

    // While held (the app lock covers the window) no handler of any filter is asked:
    // every key goes to the lock screen, whose PIN field keeps the focus.
    static void setHeld(bool held);
    static bool isHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
    bool m_active = false;
};

// Only Ctrl, Shift, Alt and Meta count; the keypad flag does not.
Qt::KeyboardModifiers significantModifiers(Qt::KeyboardModifiers modifiers);

} // namespace brovan
