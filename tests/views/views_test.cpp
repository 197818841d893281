// Every QML file of the module must load without a single error or warning: a typo in
// a view, an unknown property or a missing import fails here, not in front of a user.
#include "support/qml_harness.h"
#include "support/test_platform.h"

#include <QFileInfo>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace brovan::test;

TEST(Views, ModuleHasViews)
{
    EXPECT_FALSE(moduleQmlFiles().isEmpty());
    EXPECT_FALSE(moduleQmlFile(QStringLiteral("BrovanErpApp")).isEmpty());
}

class EveryView : public ::testing::TestWithParam<QUrl> { };

TEST_P(EveryView, LoadsWithoutWarnings)
{
    TestPlatform platform;
    auto engine = makeEngine();
    QObject owner;
    const QString type = QFileInfo(GetParam().path()).completeBaseName();
    auto load = loadQml(*engine, GetParam(), fixtureFor(type, &owner));
    EXPECT_TRUE(load.object != nullptr) << qPrintable(type);
    EXPECT_TRUE(load.problems.isEmpty()) << qPrintable(load.problems.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Module, EveryView, ::testing::ValuesIn(moduleQmlFiles()),
    [](const ::testing::TestParamInfo<QUrl>& info) {
        std::string name = QFileInfo(info.param.path()).completeBaseName().toStdString();
        return name;
    });
