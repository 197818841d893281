#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QIcon>
#include <QTimer>
#include <memory>
#include <optional>

class QQuickWindow;

#ifdef Q_OS_WIN
namespace brovan::win32 {
class RunnerWindowControl;
}
#endif

namespace brovan {

class Preferences;

// The main window and the tray: the window is prepared hidden with the saved bounds,
// revealed on its first frame (or after 8 s at the latest), hidden to the tray by a
// close request, brought back from the tray, and the tray's exit item ends the program.
// On Windows the root window is the child of the host program's runner window, which is
// the window on screen: there its bounds, minimum size, maximise, showing, hiding, focus
// and close button are the runner's (win32::RunnerWindowControl).
class DesktopWindow final : public QObject {
    Q_OBJECT
public:
    static constexpr int revealDeadlineMs = 8000;
    // Qt reports every step of a resize or move; bounds are saved once they have been
    // still for this long.
    static constexpr int saveDelayMs = 400;
    static inline const QString boundsKey = QStringLiteral("desktop_window_bounds");
    static inline const QString maximizedKey = QStringLiteral("desktop_window_maximized");

    explicit DesktopWindow(QObject* parent = nullptr);
    ~DesktopWindow() override;

    // Saved bounds within their limits, or none.
    static std::optional<QRect> readSavedBounds(const Preferences& prefs);

    void init(QQuickWindow* window);
    void showAfterFirstFrame();
    void restore();
    void quit();
    void saveBounds();

    bool revealed() const { return m_revealed; }
    bool closeIntercepted() const { return m_interceptClose; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reveal();
    // On Windows with the host's runner window: the window to act on is the runner.
    bool onRunner() const;
#ifdef Q_OS_WIN
    // The runner window when the root window has been made its child.
    std::unique_ptr<win32::RunnerWindowControl> m_runner;
#endif

    QPointer<QQuickWindow> m_window;
    QTimer m_saveTimer;
    QTimer m_revealTimer;
    bool m_startMaximized = false;
    bool m_revealed = false;
    QIcon m_icon;
    bool m_interceptClose = false;
};

} // namespace brovan
