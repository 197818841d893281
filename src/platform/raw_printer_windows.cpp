// The raw spooler on Windows: the Win32 calls live in platform/windows (no Qt there),
// this side turns Qt's strings into theirs.
#ifdef _WIN32

#include "platform/raw_printer.h"
#include "platform/windows/win_spooler.h"

namespace brovan {

QStringList SpoolerRawPrinter::queuesSync(const QString&)
{
    QStringList names;
    for (const std::wstring& n : winspooler::listPrinters())
        names << QString::fromStdWString(n);
    return names;
}

bool SpoolerRawPrinter::printRawSync(const QString&, const QString& queue, const QByteArray& bytes)
{
    return winspooler::printRawBytes(queue.toStdWString(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        std::size_t(bytes.size()));
}

} // namespace brovan

#endif
