#pragma once

// The UI engine on Windows: Qt, in this process. It makes the QApplication from the
// converted arguments and runs the start-up the Linux program runs too (AppStart), with
// the root Qt Quick window made a child of the runner window. Windows only; it needs
// Qt for Windows, so the Linux and the Wine builds leave it out.
#include "windows/ui_engine.h"

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace brovan {

class QtEngine final : public UiEngine {
public:
    QtEngine();
    ~QtEngine() override;

    std::unique_ptr<EngineViewController> CreateViewController(
        HWND host, int width, int height, const EngineProject& project) override;
    std::optional<int> EndedStartExitCode() const override { return m_endedStartExitCode; }
    // Qt's own loop: it serves the thread's windows (the runner's too) and ends on the
    // WM_QUIT that the runner's WM_DESTROY posts.
    void RunMessageLoop() override;

private:
    std::vector<std::string> m_arguments;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<QApplication> m_app;
    std::optional<int> m_endedStartExitCode;
};

} // namespace brovan
