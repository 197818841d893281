/*
 * Gives printing tests a loopback listener that records raw bytes and a private cupsd that runs
 * from a temporary folder. The listener's thread accepts connections and stores each finished
 * stream under a mutex, where the test thread polls for it. The scheduler's constructor writes the
 * configuration, starts cupsd and probes its port, trying again on another port when that one was
 * taken. Its outcome is kept in `m_skipReason`, where empty means running, so a test checks that
 * before it adds queues or counts jobs over IPP.
 */
#include "support/cups_scheduler.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

LoopbackPrinter::LoopbackPrinter()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; `getsockname` below reads back which one it was.
    addr.sin_port = 0;
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(m_fd, 8) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // Started last, so that `run` finds the listening socket already set up.
    m_thread = std::thread([this] { run(); });
}

LoopbackPrinter::~LoopbackPrinter()
{
    // The order matters: the flag ends the loops in `run`, the join waits for them, and only then
    // is the descriptor closed, so the thread never polls a closed or reused one.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void LoopbackPrinter::run()
{
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 50 ms limit lets the loop look at `m_stop` regularly; a blocking `accept` would hold
        // up the destructor's join.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int c = ::accept(m_fd, nullptr, nullptr);
        if (c < 0)
            continue;
        QByteArray data;
        char buf[4096];
        // Serves one connection at a time. Further senders wait in the listen backlog until this
        // one closes.
        while (!m_stop) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0)
                continue;
            const ssize_t n = ::read(c, buf, sizeof buf);
            // Zero is the sender's close and a negative value a read error; either way the bytes
            // received so far are kept.
            if (n <= 0)
                break;
            data.append(buf, qsizetype(n));
        }
        ::close(c);
        // Stored only after the connection has ended, so a test does not see a job that is still
        // arriving. A connection that sent nothing still adds an empty entry and counts in
        // `waitForJobs`.
        std::lock_guard lock(m_mutex);
        m_received.append(data);
    }
}

QList<QByteArray> LoopbackPrinter::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool LoopbackPrinter::waitForJobs(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (received().size() >= count)
            return true;
        // Keeps Qt objects of the calling thread working during the wait, since the code that
        // sends the job may depend on the event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    // One last look, for a stream that ended after the loop's final check.
    return received().size() >= count;
}

namespace {
// Binds to port 0 to learn a free number. The port is released again when the local server is
// destroyed on return, so it is not reserved for the caller; 0 means that listening failed.
int freeLoopbackPort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

QString findCupsd()
{
    QString exe = QStandardPaths::findExecutable(u"cupsd"_s);
    // The system folders are searched separately because an ordinary user's PATH often leaves them
    // out.
    if (exe.isEmpty())
        exe = QStandardPaths::findExecutable(u"cupsd"_s, {u"/usr/sbin"_s, u"/sbin"_s, u"/usr/local/sbin"_s});
    return exe;
}

bool writeCupsFile(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) > 0;
}
} // namespace

PrivateCupsScheduler::PrivateCupsScheduler(int firstPort)
{
    const QString cupsd = findCupsd();
    if (cupsd.isEmpty()) {
        m_skipReason = u"cupsd is not installed (scripts/bootstrap installs the package cups)"_s;
        return;
    }
    if (!QFile::exists(u"/usr/lib/cups/backend/socket"_s)) {
        m_skipReason = u"the CUPS socket backend is missing"_s;
        return;
    }
    const QString root = m_dir.path();
    const QStringList dirs = {u"spool"_s, u"tmp"_s, u"cache"_s, u"state"_s, u"log"_s};
    for (const QString& d : dirs)
        QDir(root).mkpath(d);
    // The backends run as the scheduler's unprivileged user when the test runs as root:
    // the folders must be open to it.
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // `QTemporaryDir` creates its folder for the owner only, so the root has to be opened as well
    // as the folders inside it.
    QFile::setPermissions(root, open);
    for (const QString& d : dirs)
        QFile::setPermissions(root + u'/' + d, open);
    // The port is free when it is chosen, not when cupsd binds it: another program (a
    // second test run beside this one) can take it in between. cupsd then stops, or the
    // probe reaches the other program; either way the next attempt takes another port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // After a taken port the previous cupsd may still be running, and a `QProcess` cannot be
        // started again until it has finished.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        // With `firstPort` 6310 the first attempt uses 6310 and the later ones a free port; with 0
        // each attempt looks for a free one.
        m_port = attempt == 0 && firstPort > 0 ? firstPort : freeLoopbackPort();
        const QString conf = u"Listen 127.0.0.1:%1\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                             "MaxJobs 0\nPreserveJobHistory Yes\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"_s.arg(m_port);
        const QString files = u"ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                              "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                              "Printcap %1/printcap\n"_s.arg(root);
        if (!writeCupsFile(root + u"/cupsd.conf"_s, conf) || !writeCupsFile(root + u"/cups-files.conf"_s, files)) {
            m_skipReason = u"cannot write the scheduler's configuration"_s;
            return;
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // `-f` keeps cupsd in the foreground. Without it the scheduler would detach, and
        // `m_process` could neither watch nor stop it.
        m_process.start(cupsd, {u"-f"_s, u"-c"_s, root + u"/cupsd.conf"_s, u"-s"_s, root + u"/cups-files.conf"_s});
        if (!m_process.waitForStarted(5000)) {
            m_skipReason = u"cupsd did not start: "_s + m_process.errorString();
            return;
        }
        switch (awaitOwnScheduler()) {
        case Answer::ours:
            // Removes the reason left by an earlier attempt, because `running` is true only when
            // it is empty. After five taken ports the last reason stays.
            m_skipReason.clear();
            return;
        case Answer::portTaken:
            continue;
        case Answer::none:
            return;
        }
    }
}

// Waits until the scheduler answers on its port as CUPS. A listener that answers as
// something else, or a scheduler that stopped because its port was in use, means the
// port was taken before cupsd bound it.
PrivateCupsScheduler::Answer PrivateCupsScheduler::awaitOwnScheduler()
{
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            // Output and log are joined because the bind error may turn up in either; its text
            // decides between another attempt and giving up.
            const QString said = QString::fromLocal8Bit(m_process.readAll()).trimmed() + u' ' + logTail();
            m_skipReason = u"cupsd cannot run here: "_s + said;
            return said.contains(u"Address already in use"_s) ? Answer::portTaken : Answer::none;
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        // A failed connection usually means that cupsd is not listening yet, so the loop pauses
        // and tries again until the 15 seconds are over.
        if (probe.waitForConnected(200)) {
            probe.write("OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            QByteArray head;
            QDeadlineTimer answer(3000);
            // The header can arrive in pieces. Reading stops at the blank line, after 3 seconds,
            // or when the peer closes.
            while (!head.contains("\r\n\r\n") && !answer.hasExpired() && probe.waitForReadyRead(int(answer.remainingTime())))
                head += probe.readAll();
            // Lower-cased first because header names ignore case. Any other reply, silence
            // included, is treated as a taken port.
            if (head.toLower().contains("server: cups"))
                return Answer::ours;
            m_skipReason = u"another program answered on the scheduler's port"_s;
            return Answer::portTaken;
        }
        QThread::msleep(100);
    }
    m_skipReason = u"cupsd did not answer on its port: "_s + logTail();
    return Answer::none;
}

PrivateCupsScheduler::~PrivateCupsScheduler()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Asks cupsd to shut down and kills it only after 5 seconds. This happens before the
        // members are destroyed, so the temporary folder is removed after the process has been
        // dealt with.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
}

QString PrivateCupsScheduler::server() const
{
    return u"127.0.0.1:%1"_s.arg(m_port);
}

QString PrivateCupsScheduler::addRawQueue(const QString& name, const QString& deviceUri)
{
    http_t* http = httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http)
        return u"no connection to the scheduler"_s;
    char uri[1024];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", name.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.toUtf8().constData());
    // CUPS creates a new queue stopped and rejecting jobs, so these two attributes are needed
    // before it prints.
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    // `cupsDoRequest` frees the request itself. The response is dropped at once, as the outcome is
    // read from `cupsLastError`.
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    QString answer;
    // The success codes run up to this one, so a success with ignored attributes still returns an
    // empty string.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        answer = QString::fromUtf8(cupsLastErrorString());
    httpClose(http);
    return answer;
}

int PrivateCupsScheduler::jobCount(const QString& queue)
{
    http_t* http = httpConnect2("127.0.0.1", m_port, nullptr, AF_INET, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
    if (!http)
        return -1;
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    // The 0 asks for the jobs of all users, not just the caller's, and a null name covers every
    // queue. A failed query gives -1, which is returned as it is.
    const int n = cupsGetJobs2(http, &jobs, queue.isEmpty() ? nullptr : name.constData(), 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return n;
}

QString PrivateCupsScheduler::logTail() const
{
    QFile f(m_dir.path() + u"/log/error_log"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Keeps the last 60 entries: with 200 the slice starts at 140, while with 10 the maximum turns
    // -50 into 0 and the whole log is returned. A closing newline makes the last entry empty.
    return QString::fromUtf8(lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join('\n'));
}

} // namespace brovan::test
