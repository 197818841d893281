#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace brovan::test {

// A TCP listener on 127.0.0.1 that plays a raw network printer (port 9100 style): it
// takes each connection's bytes until the sender closes, then closes its side.
class LoopbackPrinter {
public:
    LoopbackPrinter();
    ~LoopbackPrinter();
    int port() const { return m_port; }
    // The streams of the connections that have ended, oldest first.
    QList<QByteArray> received() const;
    // Waits (spinning the event loop) until `count` streams have ended; false on time-out.
    bool waitForJobs(int count, int timeoutMs) const;

private:
    void run();
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};

// A CUPS scheduler of the test's own, in a temporary folder, listening on a free
// loopback port: nothing of the machine's printing is touched. When cupsd is missing
// or will not start here, `skipReason` says why.
class PrivateCupsScheduler {
public:
    // `firstPort`: the port the first attempt takes (tests of a taken port), else a free one.
    explicit PrivateCupsScheduler(int firstPort = 0);
    ~PrivateCupsScheduler();
    bool running() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    // "127.0.0.1:<port>", as SpoolerRawPrinter takes it.
    QString server() const;
    // A raw queue (no PPD, no filters) whose device is the given URI, enabled and
    // accepting jobs. Empty on success, else the scheduler's answer.
    QString addRawQueue(const QString& name, const QString& deviceUri);
    // Jobs the scheduler holds for a queue (every queue when none is named), in any
    // state (completed ones included); -1 when the scheduler cannot be asked.
    int jobCount(const QString& queue = {});
    // The last lines of the scheduler's error log (failure messages).
    QString logTail() const;

private:
    enum class Answer { ours, portTaken, none };
    Answer awaitOwnScheduler();

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_skipReason;
};

} // namespace brovan::test
