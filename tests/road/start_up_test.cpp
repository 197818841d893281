// The program's start as a process: a second start only asks the running one to bring
// its window back, before it loads any font or language table (work it would throw away).
#include "platform/single_instance.h"
#include "support/test_paths.h"

#include <QLockFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace start_up_test {

TEST(StartUp, ASecondStartLoadsNoFontsOrTranslations)
{
    // The running start: the lock and the socket in the folder the second start looks in.
    QTemporaryDir tmp;
    SingleInstance first(QString::fromLatin1(SingleInstance::defaultName), tmp.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"TMPDIR"_s, tmp.path());
    env.insert(u"HOME"_s, tmp.path());
    env.insert(u"XDG_CONFIG_HOME"_s, tmp.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, tmp.filePath(u"data"_s));
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"QT_LOGGING_RULES"_s, u"brovan.startup.debug=true"_s);
    env.remove(u"BROVAN_SERVER_URL"_s);
    // Its socket lives in the temporary folder the process names, which is the child's.
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const bool held = first.acquire();
    qunsetenv("TMPDIR");
    ASSERT_TRUE(held);
    bool restoreAsked = false;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&] { restoreAsked = true; });

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(test::requiredTestPath("BROVAN_ERP_PATH"), {});
    ASSERT_TRUE(second.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0);
    const QString log = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(log.contains(u"another start holds the window"_s)) << log.toStdString();
    EXPECT_FALSE(log.contains(u"fonts and translations"_s)) << log.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return restoreAsked; }, 30000)) << "the running start is asked to show its window";
}

} } // namespace brovan::start_up_test
