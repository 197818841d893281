/*
 * Sends raw bytes to a printer and lists printer names, through the winspool entries of the Win32
 * call table. A job opens the printer, starts a document and a page, writes once, then ends and
 * closes in reverse order. A refused document or page undoes the steps before it.
 */
#include "win_spooler.h"

#include "win32_calls.h"

namespace brovan::winspooler {

bool printRawBytes(const std::wstring& printerName, const unsigned char* data, std::size_t size) noexcept
{
    // The spooler counts bytes in a DWORD, and the casts below would truncate a larger size.
    if (size > 0xFFFFFFFFu)
        return false;
    const win32::Win32Calls& call = win32::win32Calls();
    HANDLE printer = nullptr;
    try {
        std::wstring name = printerName; // a writable, zero-terminated copy
        if (!call.openPrinterW(name.data(), &printer, nullptr))
            return false;
        wchar_t docName[] = L"Brovan Receipt";
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W doc{};
        doc.pDocName = docName;
        doc.pOutputFile = nullptr;
        doc.pDatatype = dataType;
        if (call.startDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
            call.closePrinter(printer);
            return false;
        }
        if (!call.startPagePrinter(printer)) {
            call.endDocPrinter(printer);
            call.closePrinter(printer);
            return false;
        }
        // Its own buffer of exactly the stream's length, written once: a short write is
        // a failure, never followed by a second write.
        std::vector<unsigned char> buffer(data, data + size);
        DWORD written = 0;
        // An empty stream passes null and length 0, and succeeds when the call does and reports 0
        // bytes written.
        const BOOL ok = call.writePrinter(printer, buffer.empty() ? nullptr : buffer.data(), DWORD(size), &written);
        call.endPagePrinter(printer);
        call.endDocPrinter(printer);
        call.closePrinter(printer);
        return ok && written == DWORD(size);
    } catch (...) {
        // Still null when copying the name threw, before anything was opened.
        if (printer)
            call.closePrinter(printer);
        return false;
    }
}

std::vector<std::wstring> listPrinters()
{
    const win32::Win32Calls& call = win32::win32Calls();
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS; // 6
    DWORD needed = 0;
    DWORD returned = 0;
    // This call has no buffer and only asks for the size in bytes; it is expected to fail, so its
    // result is ignored.
    call.enumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<unsigned char> buffer(needed);
    if (!call.enumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return {};
    // The records' strings live in the buffer, so the names are copied out before it is freed.
    std::vector<std::wstring> names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (info[i].pPrinterName && info[i].pPrinterName[0] != L'\0')
            names.emplace_back(info[i].pPrinterName);
    return names;
}

} // namespace brovan::winspooler
