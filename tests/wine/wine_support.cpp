/*
 * Gives the Wine tests a common main and the Win32 helpers they share. wmain either runs the tests
 * or, when the first argument is "--child", hands over to runChild, and runChildProcess starts the
 * same executable in that second way. Both waiting loops dispatch the calling thread's messages,
 * so its windows keep answering. The registry helpers work under HKEY_CURRENT_USER, and
 * UserDwordRestorer builds on them to undo a test's change.
 */
#include "wine_support.h"

#include <gtest/gtest.h>
#include <shellscalingapi.h>

namespace brovan::wine_support {

namespace {
std::wstring quotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    for (wchar_t c : argument) {
        if (c == L'"')
            quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}
} // namespace

void pumpMessages(DWORD milliseconds)
{
    // The queue is emptied at least once, even for 0 milliseconds. A WM_QUIT met here is removed
    // and does not end the loop.
    const ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(end - now), QS_ALLINPUT);
    }
}

int runChildProcess(const std::wstring& mode, const std::vector<std::wstring>& args, DWORD timeoutMs)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // For mode "dpi" and one argument "out.txt" the line ends in: --child "dpi" "out.txt".
    std::wstring commandLine = quotedArgument(self) + L" --child " + quotedArgument(mode);
    for (const std::wstring& a : args)
        commandLine += L" " + quotedArgument(a);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    // Stays -1 when the time runs out: the 99 given to TerminateProcess is not read back.
    DWORD exitCode = DWORD(-1);
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // Checked before the subtraction below, which is unsigned and would wrap to a huge wait.
        if (now >= end) {
            TerminateProcess(process.hProcess, 99);
            break;
        }
        const DWORD wait
            = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, DWORD(end - now), QS_ALLINPUT);
        // Any other result means input arrived or the time ran out; the queue is served and the
        // loop checks the clock again.
        if (wait == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &exitCode);
            break;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    CloseHandle(process.hProcess);
    return int(exitCode);
}

std::optional<DWORD> readUserDword(const wchar_t* key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value of another type than REG_DWORD also counts as missing.
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void writeUserDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    HKEY handle = nullptr;
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
        ERROR_SUCCESS);
    RegCloseKey(handle);
}

void removeUserValue(const wchar_t* key, const wchar_t* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(handle, name);
    RegCloseKey(handle);
}

UserDwordRestorer::UserDwordRestorer(const wchar_t* key, const wchar_t* name)
    : m_key(key), m_name(name), m_saved(readUserDword(key, name))
{
}

UserDwordRestorer::~UserDwordRestorer()
{
    // A value that did not exist at construction is deleted again, not written as 0.
    if (m_saved)
        writeUserDword(m_key.c_str(), m_name.c_str(), *m_saved);
    else
        removeUserValue(m_key.c_str(), m_name.c_str());
}

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    // On success n excludes the terminating null; for a longer value it is the size needed, so
    // that value comes back empty too.
    if (n == 0 || n >= 4096)
        return {};
    return std::wstring(buffer, n);
}

std::wstring windowsPathOfUnixPath(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

} // namespace brovan::wine_support

int wmain(int argc, wchar_t** argv)
{
    // The host program declares itself per-monitor aware in its manifest; the tests,
    // which carry none, ask for the same at start.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // Decided before GoogleTest starts, so a child never runs the tests. With argc at 3 the
    // argument list is empty.
    if (argc >= 3 && std::wstring(argv[1]) == L"--child") {
        std::vector<std::wstring> args(argv + 3, argv + argc);
        return brovan::wine_support::runChild(argv[2], args);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
