#include "win_spooler.h"

#include <windows.h>
#include <winspool.h>

namespace brovan::winspooler {

bool printRawBytes(const std::wstring& printerName, const unsigned char* data, std::size_t size) noexcept
{
    if (size > 0xFFFFFFFFu)
        return false;
    HANDLE printer = nullptr;
    try {
        std::wstring name = printerName; // a writable, zero-terminated copy
        if (!OpenPrinterW(name.data(), &printer, nullptr))
            return false;
        wchar_t docName[] = L"Brovan Receipt";
        wchar_t dataType[] = L"RAW";
        DOC_INFO_1W doc{};
        doc.pDocName = docName;
        doc.pOutputFile = nullptr;
        doc.pDatatype = dataType;
        if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) == 0) {
            ClosePrinter(printer);
            return false;
        }
        if (!StartPagePrinter(printer)) {
            EndDocPrinter(printer);
            ClosePrinter(printer);
            return false;
        }
        // Its own buffer of exactly the stream's length, written once: a short write is
        // a failure, never followed by a second write.
        std::vector<unsigned char> buffer(data, data + size);
        DWORD written = 0;
        const BOOL ok = WritePrinter(printer, buffer.empty() ? nullptr : buffer.data(), DWORD(size), &written);
        EndPagePrinter(printer);
        EndDocPrinter(printer);
        ClosePrinter(printer);
        return ok && written == DWORD(size);
    } catch (...) {
        if (printer)
            ClosePrinter(printer);
        return false;
    }
}

std::vector<std::wstring> listPrinters()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS; // 6
    DWORD needed = 0;
    DWORD returned = 0;
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return {};
    std::vector<unsigned char> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return {};
    std::vector<std::wstring> names;
    const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (info[i].pPrinterName && info[i].pPrinterName[0] != L'\0')
            names.emplace_back(info[i].pPrinterName);
    return names;
}

} // namespace brovan::winspooler
