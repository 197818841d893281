#include "win_single_instance.h"

#include "runner_window.h"

namespace brovan::win32 {

namespace {
// The first top-level runner window with the main window's title whose process is (or
// is not) this one.
HWND findRunnerWindowOwnedBy(bool thisProcess)
{
    const DWORD self = GetCurrentProcessId();
    HWND hit = nullptr;
    while ((hit = FindWindowExW(nullptr, hit, runnerWindowClassName, runnerWindowTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hit, &owner);
        if ((owner == self) == thisProcess)
            return hit;
    }
    return nullptr;
}
} // namespace

HWND findRunnerWindowOfAnotherProcess()
{
    // This process's own hidden runner has the same class and title: it is skipped.
    return findRunnerWindowOwnedBy(false);
}

HWND findRunnerWindowOfThisProcess()
{
    return findRunnerWindowOwnedBy(true);
}

bool acquireSingleInstance(const std::wstring& mutexName)
{
    // Never closed: the name belongs to this process until it ends.
    CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    if (HWND running = findRunnerWindowOfAnotherProcess()) {
        ShowWindow(running, SW_RESTORE);
        ShowWindowAsync(running, SW_RESTORE);
        SetForegroundWindow(running);
        Sleep(400);
    }
    return false;
}

} // namespace brovan::win32
