#pragma once

// The Windows print spooler (winspool), called directly. Plain C++ and Win32 only, so
// it cross-compiles with mingw-w64 and runs under Wine without Qt.
#include <cstddef>
#include <string>
#include <vector>

namespace brovan::winspooler {

// One "RAW" job named "Brovan Receipt" of one page and one write. True only when the
// write succeeded and took every byte; every failure (unknown printer, refused job or
// page, short write) gives false, and whatever was opened is ended and closed.
bool printRawBytes(const std::wstring& printerName, const unsigned char* data, std::size_t size) noexcept;

// The names of the local and connected printers (level 4), non-empty ones, in the
// spooler's order. A failed second call gives an empty list; a failed allocation throws.
std::vector<std::wstring> listPrinters();

} // namespace brovan::winspooler
