#include "core/database/database_provider.h"
#include "core/database/generated/system.g.h"
#include "db_test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace app_database_test {

using test::await;
using test::failureOf;

class AppDatabaseTest : public test::DbTest {
protected:
    void TearDown() override
    {
        resetDatabaseForTests();
        DbTest::TearDown();
    }
};

// The provider makes one object and does no I/O; the first statement opens the file.
TEST_F(AppDatabaseTest, ProviderGivesOneObjectThatOpensAtTheFirstStatement)
{
    AppDatabase& a = databaseProvider();
    AppDatabase& b = databaseProvider();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.state(), AppDatabase::State::Unopened);
    EXPECT_FALSE(QFile::exists(scopedPath()));
    EXPECT_FALSE(platform->secrets->peek(u"db_encryption_key"_s));

    EXPECT_EQ(await(a.scalar(u"SELECT count(*) FROM app_settings"_s)).toInt(), 1);
    EXPECT_EQ(a.state(), AppDatabase::State::Open);
    EXPECT_EQ(a.filePath(), scopedPath());
    EXPECT_TRUE(QFile::exists(scopedPath()));
    EXPECT_TRUE(platform->secrets->peek(u"db_encryption_key"_s));
#ifndef Q_OS_WIN
    // Only its owner reads the file, nor the folder it lies in.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
        | QFile::ExeOther;
    EXPECT_EQ((QFileInfo(scopedPath()).permissions() & others).toInt(), 0);
    EXPECT_EQ((QFileInfo(documents()).permissions() & others).toInt(), 0);
#endif
}

// A failed opening fails the statement that started it and every later one with the
// same error; the opening is not tried again in the same process.
TEST_F(AppDatabaseTest, FailedOpeningFailsEveryLaterStatement)
{
    auto attempts = std::make_shared<std::atomic<int>>(0);
    db = std::make_unique<AppDatabase>([attempts]() -> QCoro::Task<DbOpenPlan> {
        ++*attempts;
        throw DatabaseError(DatabaseError::Kind::Engine, u"no documents directory"_s);
        co_return DbOpenPlan{};
    });
    const auto first = failureOf(db->scalar(u"SELECT 1"_s));
    const auto second = failureOf(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->contains(u"no documents directory"_s)) << first->toStdString();
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(db->state(), AppDatabase::State::Failed);
    EXPECT_EQ(attempts->load(), 1);
}

// Work keeps the order in which it was handed in, also work handed in while the file
// is still being opened.
TEST_F(AppDatabaseTest, WorkRunsInSubmissionOrder)
{
    db = std::make_unique<AppDatabase>();
    auto order = std::make_shared<QStringList>();
    std::vector<QCoro::Task<void>> steps;
    for (int i = 0; i < 20; ++i)
        steps.push_back(db->run([order, i](DbConnection&) { *order << QString::number(i); }));
    for (auto& s : steps)
        await(std::move(s));
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QString::number(i);
    EXPECT_EQ(*order, expected);
}

} // namespace app_database_test
} // namespace brovan
