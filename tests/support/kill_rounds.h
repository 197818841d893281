#pragma once

// One round of a kill test: the test program started again as child processes, each
// running one test only, each killed with SIGKILL at its own random moment once it has
// said "ready" (its first write committed).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace brovan::test {

struct KillRoundOutcome {
    int killedWhileRunning = 0; // children still running at their kill
    qint64 startMs = 0;         // from the starts to the last "ready"
    std::string error;          // a child that did not start or never got ready
};

// One child per environment, started with --gtest_filter=childTest; killed 0 to 60 ms
// after all are ready, and waited for. A killed child never runs its own clean-up, so
// its temporary folders go into one this round owns and removes once they have ended.
inline KillRoundOutcome killRound(const QString& childTest, const std::vector<QProcessEnvironment>& environments,
    std::mt19937& rng)
{
    QTemporaryDir scratch;
    struct Child {
        std::unique_ptr<QProcess> process;
        int delayMs = 0;
    };
    KillRoundOutcome out;
    QElapsedTimer clock;
    clock.start();
    std::vector<Child> children;
    for (const QProcessEnvironment& env : environments) {
        Child c{std::make_unique<QProcess>(), std::uniform_int_distribution<int>(0, 60)(rng)};
        QProcessEnvironment childEnv = env;
        if (scratch.isValid())
            childEnv.insert(QStringLiteral("TMPDIR"), scratch.path());
        c.process->setProcessEnvironment(childEnv);
        c.process->start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=") + childTest, QStringLiteral("--gtest_brief=1")});
        children.push_back(std::move(c));
    }
    for (Child& c : children) {
        if (!c.process->waitForStarted(10000)) {
            out.error = "a child did not start";
            return out;
        }
        // The test framework prints its own lines first: wait for the child's (a machine
        // busy with other work may keep a starting child silent for a while).
        QByteArray said;
        while (!said.contains("ready\n") && c.process->waitForReadyRead(60000))
            said += c.process->readAllStandardOutput();
        if (!said.contains("ready\n")) {
            out.error = "a child never got ready: " + c.process->readAllStandardError().toStdString();
            return out;
        }
    }
    out.startMs = clock.elapsed();
    std::vector<Child*> byDelay;
    for (Child& c : children)
        byDelay.push_back(&c);
    std::sort(byDelay.begin(), byDelay.end(), [](const Child* a, const Child* b) { return a->delayMs < b->delayMs; });
    int slept = 0;
    for (Child* c : byDelay) {
        QThread::msleep(ulong(c->delayMs - slept));
        slept = c->delayMs;
        if (c->process->state() == QProcess::Running)
            ++out.killedWhileRunning;
        c->process->kill(); // SIGKILL
    }
    for (Child& c : children)
        // The other child's end may have been read already while waiting for this one.
        if (c.process->state() != QProcess::NotRunning && !c.process->waitForFinished(10000))
            out.error = "a killed child did not end";
    return out;
}

} // namespace brovan::test
