#pragma once

// The Win32 calls a test has to observe or make fail, reached through one table of
// function pointers. By default each entry is the real function; a test swaps an entry
// and puts the table back with resetWin32Calls().
#include <windows.h>
#include <winspool.h>

namespace brovan::win32 {

struct Win32Calls {
    // Functions that only newer systems offer are looked up through this.
    FARPROC(WINAPI* getProcAddress)(HMODULE, LPCSTR);
    HRESULT(WINAPI* dwmSetWindowAttribute)(HWND, DWORD, LPCVOID, DWORD);
    BOOL(WINAPI* openPrinterW)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW);
    DWORD(WINAPI* startDocPrinterW)(HANDLE, DWORD, LPBYTE);
    BOOL(WINAPI* startPagePrinter)(HANDLE);
    BOOL(WINAPI* writePrinter)(HANDLE, LPVOID, DWORD, LPDWORD);
    BOOL(WINAPI* endPagePrinter)(HANDLE);
    BOOL(WINAPI* endDocPrinter)(HANDLE);
    BOOL(WINAPI* closePrinter)(HANDLE);
    BOOL(WINAPI* enumPrintersW)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD);
};

// The table every call of this layer goes through.
Win32Calls& win32Calls();
// The real functions again.
void resetWin32Calls();

} // namespace brovan::win32
