/*
 * Wraps Qt's tray icon and its context menu, and turns clicks and menu choices into the Tray
 * signals. setup() builds both parts and remove() tears both down; a null m_icon means that
 * nothing is shown.
 */
#include "platform/tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace brovan {

SystemTray::SystemTray(QObject* parent) : Tray(parent) { }

SystemTray::~SystemTray()
{
    remove();
}

bool SystemTray::setup(const QIcon& icon, const QString& toolTip, const QList<TrayItem>& items)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // A repeated setup replaces the earlier icon and menu instead of leaking them.
    remove();
    m_menu = new QMenu();
    for (const auto& item : items) {
        if (item.key.isEmpty() && item.label.isEmpty()) { // a separator
            m_menu->addSeparator();
            continue;
        }
        QAction* a = m_menu->addAction(item.label);
        // The lambda keeps its own copy of the key, since the items need not outlive this call.
        const QString key = item.key;
        connect(a, &QAction::triggered, this, [this, key] { emit itemTriggered(key); });
    }
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setToolTip(toolTip);
    m_icon->setContextMenu(m_menu); // right click pops it up
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
    m_icon->show();
    return true;
}

void SystemTray::remove()
{
    if (m_icon) {
        m_icon->hide();
        delete m_icon;
        m_icon = nullptr;
    }
    // setContextMenu() does not take ownership, so the menu is deleted here, after the icon that
    // uses it.
    delete m_menu;
    m_menu = nullptr;
}

bool SystemTray::isShown() const
{
    return m_icon && m_icon->isVisible();
}

bool SystemTray::showMessage(const QString& title, const QString& body)
{
    if (!m_icon || !QSystemTrayIcon::supportsMessages())
        return false;
    m_icon->showMessage(title, body, m_icon->icon());
    return true;
}

} // namespace brovan
