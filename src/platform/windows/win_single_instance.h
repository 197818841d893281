#pragma once

// One running instance per user on Windows: a named mutex, and a second start brings
// the first one's main window back. Plain C++ and Win32, no Qt.
#include <string>
#include <windows.h>

namespace brovan::win32 {

// True when this process is the first to create the mutex `mutexName`; the mutex stays
// open for the life of the process. Otherwise the running instance's main window (class
// and title of runner_window.h, owned by another process) is restored and brought to
// the front, this process waits 400 ms so that the window can take the foreground, and
// the result is false. With no such window to find the result is false at once.
bool acquireSingleInstance(const std::wstring& mutexName);

// The first top-level runner window with the main window's title that belongs to
// another process; nullptr when there is none.
HWND findRunnerWindowOfAnotherProcess();

// This process's own runner window (the owner the native file dialogs take); nullptr
// when it has none yet.
HWND findRunnerWindowOfThisProcess();

} // namespace brovan::win32
