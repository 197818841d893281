#pragma once

#include <functional>
#include <memory>

class QApplication;
class QQmlEngine;
class QQuickWindow;

namespace brovan {

// Process settings that must be in place before the application object and any thread
// exist; the host program calls it first.
void prepareProcess();

// What the host program gives the start-up.
struct AppHost {
    // Called with the root window once it exists, before it is shown: the Windows host
    // makes it the child of its own main window there.
    std::function<void(QQuickWindow&)> attachRootWindow;
    // The root view; another only in tests.
    const char* rootView = "qrc:/Brovan/app/BrovanErpApp.qml";
};

// The start-up that both systems share, up to the root window waiting for its first
// frame; what runs the event loop afterwards is the host's. It holds the running
// application until it is destroyed.
class AppStart {
public:
    enum class Outcome {
        Running, // the loop is to run; 0 after it ends normally
        GaveWay, // another instance runs and has been brought back: exit code 0, no loop
        Refused, // the configured server address was refused: exit code 2
        Failed, // the root view did not load: exit code 1
    };

    explicit AppStart(QApplication& app, AppHost host = {});
    ~AppStart();
    AppStart(const AppStart&) = delete;
    AppStart& operator=(const AppStart&) = delete;

    Outcome outcome() const { return m_outcome; }
    // The exit code when the loop is not to run.
    int exitCode() const;
    // The root window while running.
    QQuickWindow* rootWindow() const;

private:
    struct Running;
    std::unique_ptr<Running> m_running;
    Outcome m_outcome = Outcome::Failed;
};

// The application module's entry point: the start-up, then the event loop. The host
// program creates the QApplication (with the process's arguments, which the
// application does not read) and hands it over; the return value is the process's
// exit code.
int appMain(QApplication& app);

// Settings that every process of the program shares (names, style, fonts, the
// localisation tables); also called by tests and tools that show views.
void prepareApplication();

// Sets up a QML engine as the program's own: the module's views find each other by
// type name, and the language switch re-evaluates their texts.
void prepareEngine(QQmlEngine& engine);

} // namespace brovan
