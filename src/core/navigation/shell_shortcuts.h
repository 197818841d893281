#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class WindowKeyFilter;

// The shell's keyboard shortcuts, wherever the focus is: Ctrl+K opens the command
// palette, Ctrl+Shift+F global search, Ctrl+B collapses or expands the sidebar. A
// binding fires only with exactly its modifiers held (Ctrl+Shift+K is not Ctrl+K),
// and again on key repeat.
class ShellShortcuts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
public:
    enum Action { None, OpenPalette, OpenSearch, ToggleSidebar };
    Q_ENUM(Action)

    explicit ShellShortcuts(QObject* parent = nullptr);

    static Action match(int key, Qt::KeyboardModifiers modifiers);

    bool isEnabled() const;
    void setEnabled(bool enabled);
    // What a press does; emits the action's signal and tells whether it was consumed.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void enabledChanged();
    void openPalette();
    void openSearch();
    void toggleSidebar();

private:
    WindowKeyFilter* m_filter;
};

} // namespace brovan
