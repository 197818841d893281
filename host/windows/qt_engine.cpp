#include "windows/qt_engine.h"

#include "main.h"

#include <QApplication>
#include <QQuickWindow>
#include <QWindow>

namespace brovan {

namespace {

class QtViewController final : public EngineViewController {
public:
    QtViewController(QApplication& app, HWND host, std::optional<int>& endedStartExitCode) : m_host(host)
    {
        AppHost hooks;
        hooks.attachRootWindow = [this](QQuickWindow& window) {
            // The root window lives inside the runner, which is the main window on screen.
            m_runner.reset(QWindow::fromWinId(WId(m_host)));
            window.setFlags(window.flags() | Qt::FramelessWindowHint);
            window.setParent(m_runner.get());
        };
        m_start = std::make_unique<AppStart>(app, hooks);
        const AppStart::Outcome outcome = m_start->outcome();
        endedStartExitCode = outcome == AppStart::Outcome::GaveWay || outcome == AppStart::Outcome::Refused
            ? std::optional<int>(m_start->exitCode())
            : std::nullopt;
    }

    ~QtViewController() override
    {
        // The application stops while the runner still exists (during its WM_DESTROY).
        m_start.reset();
        m_runner.reset();
    }

    bool HasEngine() const override { return m_start && m_start->outcome() == AppStart::Outcome::Running; }

    HWND ViewWindow() const override
    {
        QQuickWindow* window = m_start ? m_start->rootWindow() : nullptr;
        return window ? reinterpret_cast<HWND>(window->winId()) : nullptr;
    }

    // Qt serves the runner's messages through the window's own procedure; none is taken
    // from it here.
    std::optional<LRESULT> OfferMessage(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }

    void ReloadSystemFonts() override
    {
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::ApplicationFontChange));
    }

    // The start-up made the facilities ready before the first view loaded (QML asks for
    // them while it loads); nothing is left to do at this point.
    void RegisterAppPlugins() override { }

    void RunAfterNextFrame(std::function<void()> callback) override
    {
        QQuickWindow* window = m_start->rootWindow();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this, callback = std::move(callback)] {
            if (m_transparent) {
                SetWindowLongPtrW(m_host, GWL_EXSTYLE, GetWindowLongPtrW(m_host, GWL_EXSTYLE) & ~WS_EX_LAYERED);
                m_transparent = false;
            }
            callback();
        }, Qt::SingleShotConnection);
    }

    void ForceRedraw() override
    {
        // Qt draws only windows on screen: the runner is put there fully transparent
        // until the first frame, as the Linux program does with its window.
        if (!IsWindowVisible(m_host)) {
            SetWindowLongPtrW(m_host, GWL_EXSTYLE, GetWindowLongPtrW(m_host, GWL_EXSTYLE) | WS_EX_LAYERED);
            SetLayeredWindowAttributes(m_host, 0, 0, LWA_ALPHA);
            ShowWindow(m_host, SW_SHOWNOACTIVATE);
            m_transparent = true;
        }
        if (QQuickWindow* window = m_start->rootWindow())
            window->requestUpdate();
    }

private:
    HWND m_host;
    std::unique_ptr<QWindow> m_runner;
    std::unique_ptr<AppStart> m_start;
    bool m_transparent = false;
};

} // namespace

QtEngine::QtEngine() = default;

QtEngine::~QtEngine() = default;

std::unique_ptr<EngineViewController> QtEngine::CreateViewController(HWND host, int, int, const EngineProject& project)
{
    if (!m_app) {
        // Qt's own arguments first, the program's after: argv[0] is the program's path.
        m_arguments.clear();
        m_arguments.push_back("brovan_erp");
        m_arguments.insert(m_arguments.end(), project.entryPointArguments.begin(), project.entryPointArguments.end());
        m_argv.clear();
        for (std::string& a : m_arguments)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_arguments.size());
        m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
    }
    return std::make_unique<QtViewController>(*m_app, host, m_endedStartExitCode);
}

void QtEngine::RunMessageLoop()
{
    m_app->exec();
}

} // namespace brovan
