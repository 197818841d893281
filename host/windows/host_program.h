#pragma once

// The Windows program's entry: the console, COM, the arguments, the main window and the
// message loop. Plain C++ and Win32, no Qt (the engine is handed in).
#include "windows/ui_engine.h"

#include <string>
#include <vector>

namespace brovan {

// The calls whose effects a test must observe or choose: the console and COM, and the
// process's command line. Real functions by default; resetHostCalls() puts them back.
struct HostCalls {
    BOOL(WINAPI* attachConsole)(DWORD);
    BOOL(WINAPI* isDebuggerPresent)();
    BOOL(WINAPI* allocConsole)();
    // Standard output and error onto the new console (AttachDebugConsole's steps 2 to 4).
    void (*redirectStandardStreams)();
    HRESULT(WINAPI* coInitializeEx)(LPVOID, DWORD);
    void(WINAPI* coUninitialize)();
    LPWSTR(WINAPI* getCommandLineW)();
};
HostCalls& hostCalls();
void resetHostCalls();

// The program: exit code 0 after a normal end (or when another instance runs), 1 when
// the main window or the engine's view cannot be made (no loop, no CoUninitialize), and
// the start-up's own code when it ended on purpose (2: a refused server address).
int RunHostProgram(UiEngine& engine);

// A start from a console attaches to it; under a debugger without one, a console of its
// own with the standard streams on it; otherwise none.
void ChooseConsole();
void AttachDebugConsole();
// The process's arguments without the program path, each in UTF-8 ("" when one cannot
// be converted, so the count stays).
std::vector<std::string> CommandLineArgumentsUtf8();
// At most 32,767 UTF-16 units are converted; a text that is not valid UTF-16 (an
// unpaired surrogate) gives "".
std::string WideToUtf8(const wchar_t* text);

// The main window's title, origin and size (96-DPI units).
inline constexpr POINT hostWindowOrigin{10, 10};
inline constexpr SIZE hostWindowSize{1280, 720};

} // namespace brovan
