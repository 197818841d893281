#include "windows/engine_window.h"

namespace brovan {

EngineProject EngineProject::inFolder(const std::wstring& dataFolder, std::vector<std::string> arguments)
{
    EngineProject project;
    project.assetFolder = dataFolder + L"\\assets";
    project.icuDataPath = dataFolder + L"\\icudtl.dat";
    project.applicationModule = dataFolder + L"\\app.so";
    project.entryPointArguments = std::move(arguments);
    return project;
}

void UiEngine::RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

EngineWindow::EngineWindow(UiEngine& engine, EngineProject project) : m_engine(engine), m_project(std::move(project)) { }

EngineWindow::~EngineWindow()
{
    // The engine stops before the window goes (the base destructor destroys it).
    m_controller.reset();
}

bool EngineWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = ClientRect();
    // An earlier controller is released before the new engine starts.
    m_controller.reset();
    m_controller = m_engine.CreateViewController(WindowHandle(), frame.right - frame.left, frame.bottom - frame.top, m_project);
    if (!m_controller || !m_controller->HasEngine() || !m_controller->ViewWindow())
        return false;
    m_controller->RegisterAppPlugins();
    AttachChildContent(m_controller->ViewWindow());
    // Shown once, after the first frame: until then there is no window on screen at all.
    m_controller->RunAfterNextFrame([this] { ShowNormal(); });
    m_controller->ForceRedraw();
    return true;
}

void EngineWindow::OnWindowDestroyed()
{
    // Cleared before it is released: messages the engine's shutdown causes go straight
    // to the base handler.
    if (std::unique_ptr<EngineViewController> controller = std::move(m_controller))
        controller.reset();
    Win32Window::OnWindowDestroyed();
}

LRESULT EngineWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (m_controller) {
        if (std::optional<LRESULT> result = m_controller->OfferMessage(window, message, wparam, lparam))
            return *result;
        if (message == WM_FONTCHANGE)
            m_controller->ReloadSystemFonts();
    }
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

} // namespace brovan
