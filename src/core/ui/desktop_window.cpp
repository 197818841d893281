#include "core/ui/desktop_window.h"

#include "core/ui/branding.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

DesktopWindow::DesktopWindow(QObject* parent)
    : QObject(parent)
{
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &DesktopWindow::saveBounds);
    m_revealTimer.setSingleShot(true);
    connect(&m_revealTimer, &QTimer::timeout, this, &DesktopWindow::reveal);
}

DesktopWindow::~DesktopWindow() = default;

std::optional<QRect> DesktopWindow::readSavedBounds(const Preferences& prefs)
{
    const auto list = prefs.getStringList(boundsKey);
    if (!list || list->size() != 4)
        return std::nullopt;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = list->at(i).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[i]))
            return std::nullopt;
    }
    const double left = v[0], top = v[1], width = v[2], height = v[3];
    if (!(left > -2000 && left < 20000 && top > -200 && top < 20000 && width >= 1100 && height >= 700))
        return std::nullopt;
    return QRect(qRound(left), qRound(top), qRound(width), qRound(height));
}

void DesktopWindow::init(QQuickWindow* window)
{
    m_window = window;
    auto& prefs = Platform::preferences();
    const auto bounds = readSavedBounds(prefs);
    m_startMaximized = prefs.getBool(maximizedKey).value_or(false);

    window->setTitle(u"Brovan Business"_s);
    window->setMinimumSize(QSize(1100, 700));
    if (bounds) {
        window->setGeometry(*bounds);
    } else {
        window->resize(1366, 800);
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            window->setPosition(area.center() - QPoint(683, 400));
        }
    }

    for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, &m_saveTimer, [this] { m_saveTimer.start(); });
    connect(window, &QWindow::windowStateChanged, this, [this](Qt::WindowState) {
        if (m_revealed)
            saveBounds();
    });

    m_interceptClose = true;
    window->installEventFilter(this);

    // The same icon names the window, its task-bar button and the tray entry that
    // brings a hidden window back. The window takes it once its first frame is drawn:
    // a window made with an icon reads every size of it before it draws.
    const QIcon icon = Branding::appIcon();
    m_icon = icon;
    auto& tray = Platform::tray();
    const bool trayReady = tray.setup(icon, u"Brovan Business"_s,
        {TrayItem{u"show"_s, u"খুলুন"_s}, TrayItem{QString(), QString()}, TrayItem{u"exit"_s, u"বন্ধ করুন"_s}});
    if (!trayReady) {
        // Without a tray a hidden window could never come back: closing ends the program.
        m_interceptClose = false;
        return;
    }
    connect(&tray, &Tray::activated, this, &DesktopWindow::restore);
    connect(&tray, &Tray::itemTriggered, this, [this](const QString& key) {
        if (key == u"show"_s)
            restore();
        else if (key == u"exit"_s)
            quit();
    });
}

bool DesktopWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_interceptClose) {
        event->ignore();
        m_window->hide();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void DesktopWindow::saveBounds()
{
    if (!m_window || !m_revealed)
        return;
    auto& prefs = Platform::preferences();
    const bool maximized = m_window->windowStates() & Qt::WindowMaximized;
    prefs.setBool(maximizedKey, maximized);
    if (maximized || (m_window->windowStates() & (Qt::WindowMinimized | Qt::WindowFullScreen)))
        return;
    const QRect g = m_window->geometry();
    prefs.setStringList(boundsKey,
        {QString::number(g.left()), QString::number(g.top()), QString::number(g.width()), QString::number(g.height())});
}

void DesktopWindow::showAfterFirstFrame()
{
    if (!m_window)
        return;
    m_revealTimer.start(revealDeadlineMs);
    connect(m_window, &QQuickWindow::frameSwapped, this, &DesktopWindow::reveal, Qt::SingleShotConnection);
    // The first frame is drawn only for a shown window: show it off screen-state first
    // by making it exposed; on platforms that draw hidden windows the frame comes anyway.
    m_window->setOpacity(0.0);
    m_window->show();
}

void DesktopWindow::reveal()
{
    if (m_revealed || !m_window)
        return;
    m_revealed = true;
    m_revealTimer.stop();
    m_window->setIcon(m_icon);
    // Dialogs and message boxes of the program take it too.
    QGuiApplication::setWindowIcon(m_icon);
    m_window->setOpacity(1.0);
    if (m_startMaximized)
        m_window->showMaximized();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void DesktopWindow::restore()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void DesktopWindow::quit()
{
    m_interceptClose = false;
    Platform::tray().remove();
    if (m_window)
        m_window->destroy();
    QCoreApplication::quit();
}

} // namespace brovan
