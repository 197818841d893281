/*
 * Sends receipt bytes to a printer, through the Windows spooler or over a raw TCP connection, and
 * reads the port field. printTo chooses the way by the target's transport. Exceptions from the
 * spooler or the socket are caught inside each operation and turned into its plain failure result.
 */
#include "features/sales/data/thermal_printer.h"

#include "features/sales/data/windows_printer.h"

#include <QCoroAbstractSocket>
#include <QPointer>
#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <memory>

namespace brovan {

QCoro::Task<bool> ThermalPrinter::printTo(PrinterTarget target, QByteArray bytes)
{
    if (target.transport == PrinterTransport::tcp)
        co_return co_await printViaTcp(target.name, target.port, bytes);
    co_return co_await printViaSpooler(target.name, bytes);
}

QCoro::Task<bool> ThermalPrinter::printViaSpooler(QString printerName, QByteArray bytes)
{
    bool ok = false;
    try {
        ok = co_await WindowsPrinter::printBytes(printerName, bytes);
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QCoro::Task<bool> ThermalPrinter::printViaTcp(QString host, int port, QByteArray bytes, int timeoutMs)
{
    host = host.trimmed();
    // The port is checked before the cast to 16 bits, where 65537 would wrap to 1.
    if (host.isEmpty() || !validPort(port))
        co_return false;
    bool ok = false;
    try {
        // The time-out applies to each wait separately, not to the whole print, so a long receipt
        // may take longer in total.
        const auto timeout = std::chrono::milliseconds(timeoutMs);
        auto socket = std::make_unique<QTcpSocket>();
        if (co_await qCoro(*socket).connectToHost(host, quint16(port), QIODevice::WriteOnly, QAbstractSocket::AnyIPProtocol, timeout)) {
            // One write of the whole stream; then wait until the socket has handed all
            // of it to the system, or failed.
            ok = socket->write(bytes) == bytes.size();
            while (ok && socket->bytesToWrite() > 0) {
                const auto written = co_await qCoro(*socket).waitForBytesWritten(timeout);
                if (!written || *written <= 0)
                    ok = false;
            }
            // Catches a connection lost although the bytes were already handed over. An error
            // alone does not fail the print while the socket is still connected.
            if (socket->error() != QAbstractSocket::UnknownSocketError && socket->state() != QAbstractSocket::ConnectedState)
                ok = false;
            socket->disconnectFromHost();
            // Gives the close time to finish before the socket is destroyed. How this wait ends
            // does not change the result.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                co_await qCoro(*socket).waitForDisconnected(timeout);
        }
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QCoro::Task<QStringList> ThermalPrinter::spoolerPrinters()
{
    QStringList names;
    try {
        names = co_await WindowsPrinter::listPrinters();
    } catch (...) {
        // A failed listing looks the same to the caller as a system without printers.
        names.clear();
    }
    co_return names;
}

int ThermalPrinter::portFromText(const QString& text)
{
    // The field shows the page's digits, so Bengali ones are read like Latin ones.
    QString latin = text.trimmed();
    // U+09E6 to U+09EF are the Bengali digits 0 to 9, so the distance from the first is the
    // digit's value.
    for (QChar& c : latin)
        if (c.unicode() >= 0x09E6 && c.unicode() <= 0x09EF)
            c = QChar(u'0' + (c.unicode() - 0x09E6));
    bool ok = false;
    const qlonglong port = latin.toLongLong(&ok);
    if (!ok)
        return defaultPort;
    // A huge number stays out of range instead of wrapping into it.
    return int(std::clamp(port, qlonglong(-1), qlonglong(65536)));
}

} // namespace brovan
