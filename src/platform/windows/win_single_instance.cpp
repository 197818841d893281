#include "win_single_instance.h"

#include "runner_window.h"

namespace brovan::win32 {

HWND findRunnerWindowOfAnotherProcess()
{
    const DWORD self = GetCurrentProcessId();
    HWND hit = nullptr;
    // This process's own hidden runner has the same class and title: it is skipped.
    while ((hit = FindWindowExW(nullptr, hit, runnerWindowClassName, runnerWindowTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hit, &owner);
        if (owner != self)
            return hit;
    }
    return nullptr;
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
