// The system tables (settings, outbox, sync state, parked changes, users, drafts,
// attachments): an upgraded file against a new one, and what the test before a write
// says about values the engine would refuse.
#include "schema_file.h"

#include "core/database/database_error.h"
#include "core/database/generated/system.g.h"
#include "core/database/schema_migrator.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace system_tables_test {

const QStringList kSystemTables{u"app_settings"_s, u"sync_queues"_s, u"sync_client_state"_s, u"parked_changes"_s,
    u"users"_s, u"quick_entry_drafts"_s, u"attachments"_s};

class SystemLadderTest : public ::testing::TestWithParam<int> { };

// Every version at which a system table or column arrives, and the ends of the ladder.
INSTANTIATE_TEST_SUITE_P(FromVersion, SystemLadderTest, ::testing::Values(1, 14, 15, 16, 31, 32, 35, 36, 47, 48, 53, 54),
    [](const auto& info) { return "v" + std::to_string(info.param); });

TEST_P(SystemLadderTest, UpgradedSystemTablesMatchANewFile)
{
    test::SchemaFile old;
    old.createAtVersion(GetParam());
    old.createCurrent();
    ASSERT_EQ(old.db().userVersion(), SchemaMigrator::schemaVersion);
    test::SchemaFile fresh;
    fresh.createCurrent();
    EXPECT_EQ(test::schemaFacts(old.db(), kSystemTables).toStdString(),
        test::schemaFacts(fresh.db(), kSystemTables).toStdString());
}

class SystemRowsTest : public ::testing::Test {
protected:
    void SetUp() override { file.createCurrent(); }
    DbConnection& db() { return file.db(); }

    // The failure of a write: its kind and message (empty when it succeeded).
    template <class F>
    std::pair<std::optional<DatabaseError::Kind>, QString> failureOf(F&& write)
    {
        try {
            write();
        } catch (const DatabaseError& e) {
            return {e.kind(), QString::fromUtf8(e.what())};
        }
        return {std::nullopt, QString()};
    }
    int outboxRows() { return db().scalar(u"SELECT count(*) FROM sync_queues"_s).toInt(); }

    test::SchemaFile file;
};

// Each write names the column and what is wrong with it, the way every validation
// message does, and writes nothing; no engine error ("NOT NULL constraint failed").
TEST_F(SystemRowsTest, NullAndInvalidDateTimeGiveTheValidationMessage)
{
    const qint64 kept = db().insert(SyncQueuesCompanion::insert(u"create"_s, u"Product"_s, u"{}"_s));
    const QString nullText = QString::fromLatin1(ValidationResult::nullText);
    const QString dateText = QString::fromLatin1(ValidationResult::invalidDateTimeText);
    // A null text was stored as '' without a word (it is bound as an empty text).
    const QString nullTextText = QString::fromLatin1(ValidationResult::nullTextText);
    const TableMeta& outbox = SyncQueuesTable::staticMeta();
    struct Case {
        const char* name;
        std::function<void()> write;
        QString expected; // "field: text"
    };
    const std::vector<Case> cases{
        {"companion insert, invalid date-time",
            [&] {
                db().insert(SyncQueuesCompanion::insert(
                    u"create"_s, u"Product"_s, u"{}"_s, SyncQueuesCompanion{.createdAt = QDateTime()}));
            },
            u"createdAt: "_s + dateText},
        {"companion update, invalid date-time",
            [&] { db().update(SyncQueuesCompanion{.createdAt = QDateTime()}, u"id = ?"_s, {kept}); },
            u"createdAt: "_s + dateText},
        {"column insert, null", [&] {
             db().insertColumns(outbox, {{u"operation"_s, QVariant()}, {u"entity_type"_s, u"Product"_s},
                                            {u"payload"_s, u"{}"_s}});
         },
            u"operation: "_s + nullText},
        {"column insert, invalid date-time", [&] {
             db().insertColumns(outbox, {{u"operation"_s, u"create"_s}, {u"entity_type"_s, u"Product"_s},
                                            {u"payload"_s, u"{}"_s}, {u"created_at"_s, QVariant(QDateTime())}});
         },
            u"createdAt: "_s + dateText},
        {"column update, null",
            [&] { db().updateColumns(outbox, {{u"payload"_s, QVariant()}}, u"id = ?"_s, {kept}); },
            u"payload: "_s + nullText},
        {"companion insert, null text",
            [&] { db().insert(SyncQueuesCompanion::insert(u"create"_s, QString(), u"{}"_s)); }, u"entityType: "_s + nullTextText},
        {"companion update, null text",
            [&] { db().update(SyncQueuesCompanion{.payload = QString()}, u"id = ?"_s, {kept}); }, u"payload: "_s + nullTextText},
        {"column update, null text",
            [&] { db().updateColumns(outbox, {{u"operation"_s, QVariant(QString())}}, u"id = ?"_s, {kept}); },
            u"operation: "_s + nullTextText},
        {"column update, invalid date-time",
            [&] { db().updateColumns(outbox, {{u"created_at"_s, QVariant(QDateTime())}}, u"id = ?"_s, {kept}); },
            u"createdAt: "_s + dateText},
        // Column names are matched exactly: another case or quotes are not the column (so
        // the operation is missing, and the null payload is not checked as the payload).
        {"column insert, a name in another case",
            [&] {
                db().insertColumns(outbox, {{u"Operation"_s, u"create"_s}, {u"entity_type"_s, u"Product"_s},
                                               {u"payload"_s, u"{}"_s}});
            },
            u"operation: "_s + QString::fromLatin1(ValidationResult::missingText)},
        {"column update, a quoted name",
            [&] { db().updateColumns(outbox, {{u"\"payload\""_s, QVariant()}}, u"id = ?"_s, {kept}); },
            u"no column \"payload\" in sync_queues"_s},
        {"column update, a name in capitals",
            [&] { db().updateColumns(outbox, {{u"PAYLOAD"_s, u"{}"_s}}, u"id = ?"_s, {kept}); },
            u"no column PAYLOAD in sync_queues"_s},
    };
    for (const Case& c : cases) {
        const auto [kind, message] = failureOf(c.write);
        ASSERT_TRUE(kind) << c.name;
        EXPECT_EQ(*kind, DatabaseError::Kind::InvalidData) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.expected)) << c.name << ": " << message.toStdString();
        EXPECT_FALSE(message.contains(u"constraint"_s)) << c.name;
        EXPECT_EQ(outboxRows(), 1) << c.name;
    }
    // A nullable date-time may be cleared, and a valid one is written as it is.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(1700000000);
    db().update(SyncQueuesCompanion{.createdAt = at, .syncedAt = std::optional<QDateTime>()}, u"id = ?"_s, {kept});
    EXPECT_EQ(db().selectOne(SyncQueuesTable(), u"WHERE id = ?"_s, {kept}).createdAt, at);
    // An empty text is a value like any other.
    db().update(SyncQueuesCompanion{.payload = u""_s}, u"id = ?"_s, {kept});
    EXPECT_EQ(db().selectOne(SyncQueuesTable(), u"WHERE id = ?"_s, {kept}).payload, QString());
}

} // namespace system_tables_test
} // namespace brovan
