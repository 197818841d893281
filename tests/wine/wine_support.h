#pragma once

// Shared by the Wine test programs: the program's own main (a test can start the same
// program again as a second process), the registry of the suite's own Wine prefix, and
// waiting while the thread's windows are served.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace brovan::wine_support {

// Defined by each test program: what it does when started with "--child <mode> <args…>".
// The result is the process's exit code.
int runChild(const std::wstring& mode, const std::vector<std::wstring>& args);

// Starts this program again with "--child <mode> <args…>" and waits for its exit code,
// serving this thread's windows meanwhile (the child may send messages to them).
// -1 when the process cannot be started or takes longer than `timeoutMs`.
int runChildProcess(const std::wstring& mode, const std::vector<std::wstring>& args, DWORD timeoutMs = 30000);

// Serves this thread's messages for `milliseconds`.
void pumpMessages(DWORD milliseconds);

// A DWORD value under HKEY_CURRENT_USER: read (nothing when missing), written, removed.
std::optional<DWORD> readUserDword(const wchar_t* key, const wchar_t* name);
void writeUserDword(const wchar_t* key, const wchar_t* name, DWORD value);
void removeUserValue(const wchar_t* key, const wchar_t* name);

// Puts a DWORD value back as it was found when the test ends.
class UserDwordRestorer {
public:
    UserDwordRestorer(const wchar_t* key, const wchar_t* name);
    ~UserDwordRestorer();

private:
    std::wstring m_key;
    std::wstring m_name;
    std::optional<DWORD> m_saved;
};

// An environment variable, empty when unset.
std::wstring environmentValue(const wchar_t* name);
// A Unix path as this Wine prefix sees it (drive Z: is the Unix root).
std::wstring windowsPathOfUnixPath(const std::wstring& unixPath);

} // namespace brovan::wine_support
