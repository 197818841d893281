// Entry point of every test program: a QApplication (offscreen in CTest) so that
// network, QML and widget code run as in the program, then GoogleTest.
#include "main.h"

#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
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
    return RUN_ALL_TESTS();
}
