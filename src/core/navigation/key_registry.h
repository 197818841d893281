#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

namespace brovan {

// The one window-wide registry of form key handlers (F9 on the sale and purchase
// forms). One application event filter, installed at the first registration and kept
// for the process, offers each key press that reaches a window to the handlers, the
// newest registration first; the first that takes it ends the walk. It sees the press
// before the focused item, so a text field never swallows it.
class KeyRegistry final : public QObject {
    Q_OBJECT
public:
    // key, modifiers, auto-repeat → taken
    using Handler = std::function<bool(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)>;

    static KeyRegistry& instance();

    // Gives a token for unregister.
    quint64 registerHandler(Handler handler);
    void unregisterHandler(quint64 token);
    int handlerCount() const { return int(m_handlers.size()); }
    bool installed() const { return m_installed; }

    // The walk itself (the event filter calls it; tests may too).
    bool dispatch(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyRegistry() = default;
    struct Entry {
        quint64 token;
        Handler handler;
    };
    std::vector<Entry> m_handlers; // oldest first
    quint64 m_next = 1;
    bool m_installed = false;
};

// A form's registration, for the views: while `enabled` and alive, a press of one of
// `keys` (with no modifier) is taken and reported by `activated` — but only while the
// registration's page is the one the user sees: the nearest item among its parents is
// visible in a window and, in every StackView above it, on the current page. A page
// pushed over the form (or a hidden tab) leaves the key to whoever is on top.
class KeyRegistration : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList keys READ keys WRITE setKeys NOTIFY keysChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
public:
    explicit KeyRegistration(QObject* parent = nullptr);
    ~KeyRegistration() override;

    QVariantList keys() const { return m_keys; }
    void setKeys(const QVariantList& keys);
    bool enabled() const { return m_token != 0; }
    void setEnabled(bool on);
    // Whether the page is the visible top page now (true outside any view).
    bool onTop() const;

signals:
    void keysChanged();
    void enabledChanged();
    void activated(int key);

private:
    QVariantList m_keys;
    quint64 m_token = 0;
};

} // namespace brovan
