/*
 * Passes print jobs and queue listings to the platform's raw printer and hands each awaited result
 * straight back.
 */
#include "features/sales/data/windows_printer.h"

#include "platform/platform.h"

namespace brovan {

QCoro::Task<bool> WindowsPrinter::printBytes(QString printerName, QByteArray bytes)
{
    co_return co_await Platform::rawPrinter().printRaw(printerName, bytes);
}

QCoro::Task<QStringList> WindowsPrinter::listPrinters()
{
    co_return co_await Platform::rawPrinter().queues();
}

} // namespace brovan
