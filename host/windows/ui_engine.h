#pragma once

// What the host program's main window needs of the UI engine, and nothing more: the
// Qt adapter (qt_engine.cpp, Windows only) runs the application through it, and the
// Wine tests use an engine of plain Win32 windows. Plain C++ and Win32, no Qt.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace brovan {

// What the engine is started on: the folder "data" with its three paths, the module's
// entry point and the command-line arguments (UTF-8).
struct EngineProject {
    std::wstring assetFolder;
    std::wstring icuDataPath;
    std::wstring applicationModule;
    std::string entryPoint; // empty: the module's default
    std::vector<std::string> entryPointArguments;

    // The project of the folder `dataFolder` (relative: the program's working folder).
    static EngineProject inFolder(const std::wstring& dataFolder, std::vector<std::string> arguments);
};

// A running engine with its view. Released (destroyed), it stops the engine.
class EngineViewController {
public:
    virtual ~EngineViewController() = default;
    // False when the engine did not start.
    virtual bool HasEngine() const = 0;
    // The view's window, nullptr when there is none.
    virtual HWND ViewWindow() const = 0;
    // A message of the top-level window, offered first to the engine: a result when the
    // engine handled it, nothing when it declines.
    virtual std::optional<LRESULT> OfferMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) = 0;
    virtual void ReloadSystemFonts() = 0;
    // Makes the application's desktop facilities ready (registerAppPlugins), in their order.
    virtual void RegisterAppPlugins() = 0;
    // Runs `callback` once after the engine's next rendered frame.
    virtual void RunAfterNextFrame(std::function<void()> callback) = 0;
    virtual void ForceRedraw() = 0;
};

class UiEngine {
public:
    virtual ~UiEngine() = default;
    // Starts the engine on `project` with a view of `width` by `height` pixels, inside
    // the top-level window `host` (already created, still hidden).
    virtual std::unique_ptr<EngineViewController> CreateViewController(
        HWND host, int width, int height, const EngineProject& project) = 0;
    // The exit code of a start that ended on purpose before its view existed: 0 when
    // another instance runs (and has been brought back), 2 when the configured server
    // address was refused. Nothing for a failure, which ends the program with 1.
    virtual std::optional<int> EndedStartExitCode() const { return std::nullopt; }
    // The message loop, until WM_QUIT: GetMessageW, TranslateMessage, DispatchMessageW.
    // The Qt adapter runs Qt's loop instead, which serves the same windows.
    virtual void RunMessageLoop();
};

} // namespace brovan
