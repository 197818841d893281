#include "core/ui/desktop_window.h"

#include "core/ui/branding.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#ifdef Q_OS_WIN
#include "platform/windows/runner_window_control.h"
#endif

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

bool DesktopWindow::onRunner() const
{
#ifdef Q_OS_WIN
    return m_runner != nullptr;
#else
    return false;
#endif
}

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
    // A size no screen has is refused too: rounded into a window's integer pixels (and
    // added to its left or top) it would overflow them.
    constexpr double largestSide = 1'000'000;
    if (!(left > -2000 && left < 20000 && top > -200 && top < 20000 && width >= 1100 && height >= 700
            && width < largestSide && height < largestSide))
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
#ifdef Q_OS_WIN
    // The host made the root window a child of its runner window (the child fills it):
    // the runner is what the user moves, resizes, maximises and closes. Its title, its
    // smallest size and its first bounds are the host's; saved bounds (the runner's own,
    // in its pixels) win. Its messages tell of the end of a move or resize at once.
    if (QWindow* runner = window->parent()) {
        win32::RunnerWindowControl::Events events;
        events.closeRequested = [this] {
            if (m_runner)
                m_runner->Hide();
        };
        events.maximizedChanged = [this](bool) {
            if (m_revealed)
                saveBounds();
        };
        events.moveOrResizeEnded = [this] { saveBounds(); };
        m_runner = std::make_unique<win32::RunnerWindowControl>(reinterpret_cast<HWND>(runner->winId()), std::move(events));
        if (bounds)
            m_runner->SetBounds(RECT{bounds->left(), bounds->top(), bounds->right() + 1, bounds->bottom() + 1});
    }
#endif
    if (!onRunner()) {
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
    }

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
#ifdef Q_OS_WIN
    if (m_runner)
        m_runner->SetInterceptClose(true);
#endif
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
#ifdef Q_OS_WIN
    if (m_runner) {
        const bool maximized = m_runner->IsMaximized();
        prefs.setBool(maximizedKey, maximized);
        if (maximized || m_runner->IsMinimized())
            return;
        const RECT r = m_runner->Bounds();
        prefs.setStringList(boundsKey, {QString::number(r.left), QString::number(r.top),
            QString::number(r.right - r.left), QString::number(r.bottom - r.top)});
        return;
    }
#endif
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
    if (onRunner()) {
        // The host keeps its runner on screen, unseen, until this first frame: the child
        // needs no transparency of its own, only to be shown so that it draws.
        m_window->show();
        return;
    }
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
#ifdef Q_OS_WIN
    if (m_runner) {
        // After the host's own showing at this same frame (its handler was connected
        // later, so it runs later): a maximised start would be undone by it.
        QMetaObject::invokeMethod(this, [this] {
            if (m_runner)
                m_runner->Reveal(m_startMaximized);
        }, Qt::QueuedConnection);
        return;
    }
#endif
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
#ifdef Q_OS_WIN
    if (m_runner) {
        m_runner->Show();
        m_runner->Focus();
        return;
    }
#endif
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
#ifdef Q_OS_WIN
    // The loop ends and the host destroys the runner (this object goes with the engine
    // first): destroying it here would release the engine inside this call.
    if (m_runner)
        m_runner->SetInterceptClose(false);
#endif
    Platform::tray().remove();
    if (m_window)
        m_window->destroy();
    QCoreApplication::quit();
}

} // namespace brovan
