/*
 * Fills one shared table with the real Win32 functions, so a swapped entry affects every caller
 * until the reset.
 */
#include "win32_calls.h"

#include <dwmapi.h>

namespace brovan::win32 {

namespace {
Win32Calls realWin32Calls()
{
    // Matched by position: keep the order of the struct's fields.
    return Win32Calls{
        &GetProcAddress,
        &DwmSetWindowAttribute,
        &OpenPrinterW,
        &StartDocPrinterW,
        &StartPagePrinter,
        &WritePrinter,
        &EndPagePrinter,
        &EndDocPrinter,
        &ClosePrinter,
        &EnumPrintersW,
    };
}
} // namespace

Win32Calls& win32Calls()
{
    static Win32Calls calls = realWin32Calls();
    return calls;
}

void resetWin32Calls()
{
    win32Calls() = realWin32Calls();
}

} // namespace brovan::win32
