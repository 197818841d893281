#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace brovan {

// A listing the spooler could not give (no scheduler running, no answer).
class RawPrinterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes handed to a queue of the system's print spooler unchanged, with no driver
// rendering them: the thermal receipts, already ESC/POS. Every call runs on a one-off
// worker with its own copy of the bytes, so the UI thread never waits on the spooler.
class RawPrinter {
public:
    static constexpr auto jobName = "Brovan Receipt";
    virtual ~RawPrinter() = default;
    // The queue names in the spooler's order (empty names left out); a spooler that
    // cannot be asked fails with RawPrinterError.
    virtual QCoro::Task<QStringList> queues() = 0;
    // One "RAW" job named jobName. True only when the spooler took every byte; false on
    // any failure (an unknown queue makes no job). Never throws.
    virtual QCoro::Task<bool> printRaw(QString queue, QByteArray bytes) = 0;
};

// The system spooler: CUPS through libcups on Linux, winspool on Windows.
class SpoolerRawPrinter final : public RawPrinter {
public:
    // server: empty for the system's own scheduler; otherwise a CUPS server as
    // "host:port" (the tests run a scheduler of their own). Ignored on Windows.
    explicit SpoolerRawPrinter(QString server = {}) : m_server(std::move(server)) { }
    QCoro::Task<QStringList> queues() override;
    QCoro::Task<bool> printRaw(QString queue, QByteArray bytes) override;

    // The synchronous calls the workers make.
    static QStringList queuesSync(const QString& server);
    static bool printRawSync(const QString& server, const QString& queue, const QByteArray& bytes);

private:
    QString m_server;
};

// Records the jobs and answers as told.
class FakeRawPrinter final : public RawPrinter {
public:
    QCoro::Task<QStringList> queues() override;
    QCoro::Task<bool> printRaw(QString queue, QByteArray bytes) override;

    struct Job {
        QString queue;
        QByteArray bytes;
        QString name;
    };
    QStringList queueNames;
    QList<Job> jobs;
    bool accept = true;
    bool failListing = false;
};

} // namespace brovan
