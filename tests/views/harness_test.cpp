// The harness itself must catch the faults it exists for; a harness that passes
// everything would let every broken view through.
#include "support/qml_harness.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brovan::test;

namespace {

// One faulty view. The name serves as both the file name and the test's suffix, so it must be
// unique and hold only characters that gtest accepts in a test name.
struct BrokenView {
    const char* name;
    const char* qml;
};

class HarnessCatches : public ::testing::TestWithParam<BrokenView> { };

TEST_P(HarnessCatches, Problem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam().name) + QStringLiteral(".qml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().qml);
    // Closed before the load, so the buffered text is on disk when the engine opens the file by
    // its URL.
    f.close();
    auto engine = makeEngine();
    auto load = loadQml(*engine, QUrl::fromLocalFile(path));
    EXPECT_FALSE(load.ok());
    // A bare failure is not enough: the load must also list at least one problem.
    EXPECT_FALSE(load.problems.isEmpty());
}

// The faults surface at different moments: an unknown property or module stops the component from
// compiling, while undefinedThing raises a ReferenceError only once the binding is evaluated.
INSTANTIATE_TEST_SUITE_P(Views, HarnessCatches,
    ::testing::Values(
        BrokenView{"UnknownProperty", "import QtQuick\nItem { colour: \"red\" }\n"},
        BrokenView{"MissingImport", "import QtQuick\nItem { Label { text: \"x\" } }\n"},
        BrokenView{"UnknownModule", "import QtQuick\nimport Brovan.Nowhere\nItem { }\n"},
        BrokenView{"BadAssignment", "import QtQuick\nItem { width: undefinedThing.width }\n"},
        BrokenView{"WrongType", "import QtQuick\nItem { property int n: \"seven\" }\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Harness, AGoodViewPasses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Good.qml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Label comes from QtQuick.Controls, the import that the MissingImport case leaves out.
    f.write("import QtQuick\nimport QtQuick.Controls\nItem { Label { text: qsTr(\"auto.save\") } }\n");
    f.close();
    auto engine = makeEngine();
    auto load = loadQml(*engine, QUrl::fromLocalFile(path));
    EXPECT_TRUE(load.ok()) << load.problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace
