#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class QSystemTrayIcon;
class QMenu;

namespace brovan {

struct TrayItem {
    QString key;
    QString label;
};

// The system-tray icon with its menu. Setting it up can fail (no tray on this desktop),
// and the caller then lets a window close end the program.
class Tray : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool setup(const QIcon& icon, const QString& toolTip, const QList<TrayItem>& items) = 0;
    virtual void remove() = 0;
    virtual bool isShown() const = 0;
    // A balloon message from the tray icon; false when there is no icon to show it.
    virtual bool showMessage(const QString& title, const QString& body) = 0;

signals:
    void activated();               // left click on the icon
    void itemTriggered(QString key); // a menu item was chosen
};

class SystemTray final : public Tray {
    Q_OBJECT
public:
    explicit SystemTray(QObject* parent = nullptr);
    ~SystemTray() override;
    bool setup(const QIcon& icon, const QString& toolTip, const QList<TrayItem>& items) override;
    void remove() override;
    bool isShown() const override;
    bool showMessage(const QString& title, const QString& body) override;

private:
    QSystemTrayIcon* m_icon = nullptr;
    QMenu* m_menu = nullptr;
};

class FakeTray final : public Tray {
    Q_OBJECT
public:
    using Tray::Tray;
    bool setup(const QIcon& icon, const QString& toolTip, const QList<TrayItem>& items) override
    {
        if (failSetup)
            return false;
        m_shown = true;
        this->icon = icon;
        this->toolTip = toolTip;
        this->items = items;
        return true;
    }
    void remove() override { m_shown = false; }
    bool isShown() const override { return m_shown; }
    bool showMessage(const QString& title, const QString& body) override
    {
        if (!m_shown)
            return false;
        messages.append({title, body});
        return true;
    }
    void click() { emit activated(); }
    void choose(const QString& key) { emit itemTriggered(key); }

    bool failSetup = false;
    QIcon icon;
    QString toolTip;
    QList<TrayItem> items;
    QList<QPair<QString, QString>> messages;

private:
    bool m_shown = false;
};

// Desktop notifications, shown as tray messages.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    virtual bool notify(const QString& title, const QString& body) = 0;
};

class TrayNotifier final : public DesktopNotifier {
public:
    explicit TrayNotifier(Tray& tray) : m_tray(tray) { }
    bool notify(const QString& title, const QString& body) override { return m_tray.showMessage(title, body); }

private:
    Tray& m_tray;
};

class FakeNotifier final : public DesktopNotifier {
public:
    bool notify(const QString& title, const QString& body) override
    {
        shown.append({title, body});
        return succeed;
    }
    QList<QPair<QString, QString>> shown;
    bool succeed = true;
};

} // namespace brovan
