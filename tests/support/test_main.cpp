// Entry point of every test program: a QApplication (offscreen in CTest) so that
// network, QML and widget code run as in the program, then GoogleTest.
#include "main.h"

#include "core/l10n/localization.h"
#include "support/stall_watch.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Every test starts in the program's start language, whatever an earlier test of the
// same process switched to: a test that needs another says so itself.
class StartLanguage : public ::testing::EmptyTestEventListener {
public:
    explicit StartLanguage(QString language) : m_language(std::move(language)) { }
    void OnTestStart(const ::testing::TestInfo&) override
    {
        auto& l10n = brovan::Localization::instance();
        if (l10n.language() != m_language)
            l10n.setLanguage(m_language);
    }

private:
    QString m_language;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    brovan::test::watchForStalls(::testing::UnitTest::GetInstance()->listeners());
    // The kill test's child process (tests/core/sync/kill_test.cpp) writes and pushes
    // only: it is started two hundred times, and the GUI's start-up would be most of it.
    if (!qEnvironmentVariableIsEmpty("BROVAN_KILL_CHILD")) {
        QCoreApplication app(argc, argv);
        return RUN_ALL_TESTS();
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    brovan::prepareApplication();
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartLanguage(brovan::Localization::instance().language()));
    return RUN_ALL_TESTS();
}
