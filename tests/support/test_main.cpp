// Entry point of every test program: a QApplication (offscreen in CTest) so that
// network, QML and widget code run as in the program, then GoogleTest.
#include "main.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    brovan::prepareApplication();
    return RUN_ALL_TESTS();
}
