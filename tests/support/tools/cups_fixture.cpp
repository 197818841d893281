// Runs a command beside a CUPS scheduler of its own with one raw queue whose device is a
// loopback listener: each stream the listener takes is written into a folder as
// job-0001.bin, job-0002.bin ... while the command runs. The Wine suite runs inside it,
// since Wine hands its spooler jobs to CUPS (found through CUPS_SERVER).
//   cups_fixture <jobs-folder> -- <command> [arguments...]
// The command sees CUPS_SERVER, BROVAN_TEST_PRINTER_QUEUE and BROVAN_TEST_PRINTER_JOBS;
// when no scheduler can run here it runs without them (its printing tests skip). The
// exit code is the command's.
#include "support/cups_scheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace cups_fixture {

constexpr auto queueName = "Brovan_Test_Receipt";

bool writeJobFile(const QDir& folder, int number, const QByteArray& bytes)
{
    const QString name = u"job-%1.bin"_s.arg(number, 4, 10, QChar(u'0'));
    // Whole or not at all: the reader never sees half a stream.
    QFile part(folder.filePath(name + u".part"_s));
    if (!part.open(QIODevice::WriteOnly) || part.write(bytes) != bytes.size())
        return false;
    part.close();
    return QFile::rename(part.fileName(), folder.filePath(name));
}

int run(const QStringList& args)
{
    const qsizetype dashes = args.indexOf(u"--"_s);
    if (args.size() < 4 || dashes != 2) {
        std::fprintf(stderr, "usage: cups_fixture <jobs-folder> -- <command> [arguments...]\n");
        return 2;
    }
    QDir folder(args.at(1));
    if (!folder.mkpath(u"."_s)) {
        std::fprintf(stderr, "cups_fixture: cannot make %s\n", qPrintable(folder.path()));
        return 2;
    }
    for (const QString& old : folder.entryList({u"job-*"_s}, QDir::Files))
        folder.remove(old);

    test::PrivateCupsScheduler scheduler;
    test::LoopbackPrinter printer;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    bool serving = false;
    if (!scheduler.running()) {
        std::fprintf(stderr, "cups_fixture: no scheduler, printing tests skip: %s\n", qPrintable(scheduler.skipReason()));
    } else if (const QString refused
               = scheduler.addRawQueue(QString::fromLatin1(queueName), u"socket://127.0.0.1:%1"_s.arg(printer.port()));
               !refused.isEmpty()) {
        std::fprintf(stderr, "cups_fixture: the queue was refused, printing tests skip: %s\n", qPrintable(refused));
    } else {
        environment.insert(u"CUPS_SERVER"_s, scheduler.server());
        environment.insert(u"BROVAN_TEST_PRINTER_QUEUE"_s, QString::fromLatin1(queueName));
        environment.insert(u"BROVAN_TEST_PRINTER_JOBS"_s, folder.absolutePath());
        serving = true;
    }

    QProcess command;
    command.setProcessChannelMode(QProcess::ForwardedChannels);
    command.setInputChannelMode(QProcess::ForwardedInputChannel);
    command.setProcessEnvironment(environment);
    command.start(args.at(3), args.mid(4));
    if (!command.waitForStarted(10000)) {
        std::fprintf(stderr, "cups_fixture: cannot start %s: %s\n", qPrintable(args.at(3)), qPrintable(command.errorString()));
        return 2;
    }
    qsizetype written = 0;
    auto writeNewJobs = [&] {
        const QList<QByteArray> streams = printer.received();
        for (; written < streams.size(); ++written)
            if (!writeJobFile(folder, int(written) + 1, streams.at(written)))
                std::fprintf(stderr, "cups_fixture: cannot write job %d\n", int(written) + 1);
    };
    while (!command.waitForFinished(20))
        writeNewJobs();
    writeNewJobs();
    const int code = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : 1;
    if (code != 0 && serving)
        std::fprintf(stderr, "cups_fixture: the scheduler's log ends:\n%s\n", qPrintable(scheduler.logTail()));
    return code;
}

}} // namespace brovan::cups_fixture

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return brovan::cups_fixture::run(app.arguments());
}
