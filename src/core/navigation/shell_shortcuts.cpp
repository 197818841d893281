/*
 * Turns key presses into the shell's signals. The filter passes each press to handleKey, which
 * asks match for the action, emits its signal and returns true so that the press is consumed. The
 * on/off state lives in the filter alone, with no copy here to keep in step.
 */
#include "core/navigation/shell_shortcuts.h"

#include "core/navigation/window_key_filter.h"

namespace brovan {

ShellShortcuts::ShellShortcuts(QObject* parent)
    : QObject(parent)
    , m_filter(new WindowKeyFilter(
          [this](int key, Qt::KeyboardModifiers mods, bool) { return handleKey(key, int(mods)); }, this))
{
    // Set on the filter directly, not through setEnabled: no enabledChanged is emitted while
    // nothing can be connected yet.
    m_filter->setActive(true);
}

ShellShortcuts::Action ShellShortcuts::match(int key, Qt::KeyboardModifiers modifiers)
{
    const auto mods = significantModifiers(modifiers);
    if (mods == Qt::ControlModifier) {
        if (key == Qt::Key_K)
            return OpenPalette;
        if (key == Qt::Key_B)
            return ToggleSidebar;
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_F)
        return OpenSearch;
    return None;
}

bool ShellShortcuts::isEnabled() const
{
    return m_filter->isActive();
}

void ShellShortcuts::setEnabled(bool enabled)
{
    if (m_filter->setActive(enabled))
        emit enabledChanged();
}

bool ShellShortcuts::handleKey(int key, int modifiers)
{
    switch (match(key, Qt::KeyboardModifiers(modifiers))) {
    case OpenPalette:
        emit openPalette();
        return true;
    case OpenSearch:
        emit openSearch();
        return true;
    case ToggleSidebar:
        emit toggleSidebar();
        return true;
    case None:
        break;
    }
    // False leaves the press to go on to the focused item.
    return false;
}

} // namespace brovan
