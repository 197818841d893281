#pragma once

// The host program's main window: the runner window with the UI engine's view as its
// one child. Once the native window exists it starts the engine, makes the desktop
// facilities ready, attaches the view and shows itself after the engine's first frame.
#include "windows/ui_engine.h"
#include "windows/win32_window.h"

namespace brovan {

class EngineWindow : public Win32Window {
public:
    EngineWindow(UiEngine& engine, EngineProject project);
    ~EngineWindow() override;

    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

    EngineViewController* ViewController() const { return m_controller.get(); }
    const EngineProject& Project() const { return m_project; }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    UiEngine& m_engine;
    EngineProject m_project;
    std::unique_ptr<EngineViewController> m_controller;
};

} // namespace brovan
