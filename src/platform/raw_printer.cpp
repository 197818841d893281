#include "platform/raw_printer.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace brovan {

QCoro::Task<QStringList> SpoolerRawPrinter::queues()
{
    // The exception of the worker reaches the awaiting caller through the future.
    co_return co_await QtConcurrent::run([server = m_server]() { return queuesSync(server); });
}

QCoro::Task<bool> SpoolerRawPrinter::printRaw(QString queue, QByteArray bytes)
{
    bool ok = false;
    try {
        ok = co_await QtConcurrent::run([server = m_server, queue, bytes]() {
            try {
                return printRawSync(server, queue, bytes);
            } catch (...) {
                return false;
            }
        });
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QCoro::Task<QStringList> FakeRawPrinter::queues()
{
    if (failListing)
        throw RawPrinterError("spooler unavailable");
    // A copy: QCoro's return_value moves from any lvalue it is given, a member too.
    QStringList names = queueNames;
    co_return names;
}

QCoro::Task<bool> FakeRawPrinter::printRaw(QString queue, QByteArray bytes)
{
    if (!queueNames.contains(queue) || !accept)
        co_return false;
    jobs.append({queue, bytes, QString::fromLatin1(jobName)});
    co_return true;
}

} // namespace brovan
