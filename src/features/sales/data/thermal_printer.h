#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace brovan {

enum class PrinterTransport { spooler, tcp };

// Where a thermal receipt goes: a spooler queue by name, or a network printer by host
// (as typed) and port. Made by the printer picker.
struct PrinterTarget {
    PrinterTransport transport = PrinterTransport::spooler;
    QString name;
    int port = 9100;
};

// The receipt view's way to a thermal printer. Every operation completes with its
// result and never throws; a failure is false or an empty list.
class ThermalPrinter {
public:
    static constexpr int defaultPort = 9100;
    static constexpr int connectTimeoutMs = 5000;

    static QCoro::Task<bool> printTo(PrinterTarget target, QByteArray bytes);
    static QCoro::Task<bool> printViaSpooler(QString printerName, QByteArray bytes);
    // A raw send to a network printer (port 9100 is the usual raw port): connect within
    // the time-out, one write of the whole stream, wait until it is written, close.
    // A port outside 1..65535 is refused without a connection.
    static QCoro::Task<bool> printViaTcp(QString host, int port, QByteArray bytes, int timeoutMs = connectTimeoutMs);
    static QCoro::Task<QStringList> spoolerPrinters();

    // The port field's text: 9100 when empty or not a whole number; the number itself
    // otherwise (the picker refuses it when it is outside 1..65535).
    static int portFromText(const QString& text);
    static bool validPort(int port) { return port >= 1 && port <= 65535; }
};

} // namespace brovan
