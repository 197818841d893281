/*
 * Carries a Windows start from console choice to exit code: it enters a single-threaded COM
 * apartment, builds the main window around the engine it is handed and stays in that engine's
 * message loop until it returns. The console, COM and command-line calls go through one table of
 * function pointers shared by the whole process, so an entry replaced there affects the calls made
 * after it.
 */
#include "windows/host_program.h"

#include "platform/windows/runner_window.h"
#include "windows/engine_window.h"

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>
#include <objbase.h>
#include <shellapi.h>

namespace brovan {

namespace {

void redirectStandardStreamsToConsole()
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // The C++ streams follow the C ones again. Qt writes through the C streams.
    std::ios::sync_with_stdio();
}

HostCalls realHostCalls()
{
    return HostCalls{
        &AttachConsole,
        &IsDebuggerPresent,
        &AllocConsole,
        &redirectStandardStreamsToConsole,
        &CoInitializeEx,
        &CoUninitialize,
        &GetCommandLineW,
    };
}

} // namespace

HostCalls& hostCalls()
{
    static HostCalls calls = realHostCalls();
    return calls;
}

void resetHostCalls()
{
    hostCalls() = realHostCalls();
}

void AttachDebugConsole()
{
    if (!hostCalls().allocConsole())
        return;
    hostCalls().redirectStandardStreams();
}

void ChooseConsole()
{
    if (!hostCalls().attachConsole(ATTACH_PARENT_PROCESS) && hostCalls().isDebuggerPresent())
        AttachDebugConsole();
}

std::string WideToUtf8(const wchar_t* text)
{
    if (!text)
        return {};
    // The length is passed explicitly, so the terminator is neither counted nor written. The first
    // conversion call only measures, and the second fills a string of exactly that size: "é" is
    // one unit here and two bytes there.
    const int length = int(wcsnlen(text, 0x7fff));
    if (length == 0)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::string converted(std::size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, converted.data(), size, nullptr, nullptr) == 0)
        return {};
    return converted;
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(hostCalls().getCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> converted;
    for (int i = 1; i < count; ++i)
        converted.push_back(WideToUtf8(arguments[i]));
    // The array and its strings are one block, so this single call frees them all; it must come
    // after the last conversion.
    LocalFree(arguments);
    return converted;
}

int RunHostProgram(UiEngine& engine)
{
    ChooseConsole();
    hostCalls().coInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // The folder is relative, so the project's paths, such as data\assets, depend on the current
    // directory.
    EngineWindow window(engine, EngineProject::inFolder(L"data", CommandLineArgumentsUtf8()));
    if (!window.CreateNativeWindow(win32::runnerWindowTitle, hostWindowOrigin, hostWindowSize)) {
        // A second start that brought the running one back, or a refused server
        // address, is no failure of the window.
        if (const std::optional<int> code = engine.EndedStartExitCode()) {
            hostCalls().coUninitialize();
            return *code;
        }
        return 1;
    }
    window.SetQuitOnDestroy(true);
    engine.RunMessageLoop();
    hostCalls().coUninitialize();
    return 0;
}

} // namespace brovan
