#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/system.g.h"
#include "support/test_platform.h"

#include <QCoroTask>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

TEST(AppDatabaseTest, ProviderGivesOneObjectAndOpensLazily)
{
    test::TestPlatform platform;
    resetDatabaseForTests();
    AppDatabase& a = databaseProvider();
    AppDatabase& b = databaseProvider();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.state(), AppDatabase::State::Unopened);
    EXPECT_FALSE(platform.secrets->peek(u"db_encryption_key"_s));

    const QVariant version = QCoro::waitFor(a.scalar(u"PRAGMA user_version"_s));
    EXPECT_EQ(version.toInt(), 54);
    EXPECT_EQ(a.state(), AppDatabase::State::Open);
    EXPECT_TRUE(platform.secrets->peek(u"db_encryption_key"_s));
    resetDatabaseForTests();
}

TEST(AppDatabaseTest, CompanionInsertReadsBackWithDefaults)
{
    test::TestPlatform platform;
    AppDatabase db;
    const qint64 id = QCoro::waitFor(db.insert(QuickEntryDraftsCompanion::insert(u"৫০০ টাকা বিক্রি"_s)));
    const QuickEntryDraft d = QCoro::waitFor(db.selectOne(db.quickEntryDrafts(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(d.entryText, u"৫০০ টাকা বিক্রি"_s);
    EXPECT_TRUE(d.createdAt.isValid());
}

} // namespace
} // namespace brovan
