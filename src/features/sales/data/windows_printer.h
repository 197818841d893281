#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace brovan {

// The spooler side of the thermal printers: the platform's raw printer (the Windows
// spooler there, CUPS here), each call on a one-off worker. Holds no state.
class WindowsPrinter {
public:
    // True only when the whole stream was written; any failure is false.
    static QCoro::Task<bool> printBytes(QString printerName, QByteArray bytes);
    // The queue names; a failure of the spooler reaches the caller.
    static QCoro::Task<QStringList> listPrinters();
};

} // namespace brovan
