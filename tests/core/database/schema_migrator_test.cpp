#include "core/database/db_encryption.h"
#include "core/database/generated/system.g.h"
#include "core/database/schema_migrator.h"
#include "db_test_env.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace schema_migrator_test {

using test::await;

class SchemaMigratorTest : public test::DbTest {
protected:
    // An encrypted file prepared by hand at an old version, under the stored key.
    void prepareOldFile(int version, const QString& script)
    {
        const QString key = await(DbEncryption::keyOrCreate());
        DbConnection c;
        c.open(scopedPath(), key);
        c.executeScript(script);
        c.setUserVersion(version);
        c.close();
    }
    QStringList names(const QString& type)
    {
        QStringList out;
        for (const auto& r : await(db->query(u"SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE "
                                             u"'sqlite_%' ORDER BY name"_s,
                 {type})))
            out << r.at(0).toString();
        return out;
    }
};

TEST_F(SchemaMigratorTest, NewFileGetsEveryTableIndexAndSeed)
{
    open();
    EXPECT_EQ(await(db->scalar(u"PRAGMA user_version"_s)).toInt(), SchemaMigrator::schemaVersion);
    // The described tables, and the balances the file keeps of its journal.
    EXPECT_EQ(names(u"table"_s).size(), size_t(describedTableCount) + 1);
    EXPECT_TRUE(names(u"table"_s).contains(u"account_balances"_s));
    int described = 0;
    for (const TableMeta* t : allTableMetas())
        described += int(t->indexes.size());
    EXPECT_EQ(names(u"index"_s).size(), described);
    EXPECT_TRUE(names(u"index"_s).contains(u"idx_sync_queues_entity_type_local_id"_s));
    EXPECT_TRUE(names(u"index"_s).contains(u"idx_attachments_remote_id"_s));
    EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM app_settings WHERE id = 1"_s)).toInt(), 1);
    if (describedTableCount == 96) {
        EXPECT_EQ(names(u"index"_s).size(), 153);
        EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM accounts"_s)).toInt(), 31);
    }
}

TEST_F(SchemaMigratorTest, IndexNamesFollowTheRule)
{
    EXPECT_EQ(indexName(u"sync_queues", u"entity_type, local_id"), u"idx_sync_queues_entity_type_local_id"_s);
    EXPECT_EQ(indexSql(u"parked_changes", u"row_id"),
        u"CREATE INDEX IF NOT EXISTS idx_parked_changes_row_id ON parked_changes (row_id)"_s);
    const auto v53 = SchemaMigrator::indexList(53);
    EXPECT_TRUE(std::is_sorted(v53.begin(), v53.end()));
}

TEST_F(SchemaMigratorTest, OldFileClimbsTheLadderInOneOpening)
{
    // The first schema's outbox and users; everything else comes from the ladder.
    prepareOldFile(14,
        u"CREATE TABLE users (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, remote_id TEXT NULL, name TEXT NOT NULL, "
        u"email TEXT NOT NULL, role TEXT NOT NULL, token TEXT NULL);"
        u"CREATE TABLE sync_queues (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, operation TEXT NOT NULL, "
        u"entity_type TEXT NOT NULL, payload TEXT NOT NULL, is_synced INTEGER NOT NULL DEFAULT 0 CHECK (is_synced IN "
        u"(0, 1)), created_at INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)));"
        u"INSERT INTO sync_queues (operation, entity_type, payload) VALUES ('CREATE', 'Customer', '{}');"_s);
    open();
    EXPECT_EQ(await(db->scalar(u"PRAGMA user_version"_s)).toInt(), SchemaMigrator::schemaVersion);
    const auto rows = await(db->select(db->syncQueues()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, u"pending"_s);
    EXPECT_EQ(rows[0].retryCount, 0);
    EXPECT_FALSE(rows[0].clientRequestId);
    const AppSetting s = await(db->selectOne(db->appSettings()));
    EXPECT_EQ(s.tradeType, u"retail"_s);
    EXPECT_FALSE(s.dbScopeKey);
    for (const QString& t : {u"quick_entry_drafts"_s, u"sync_client_state"_s, u"parked_changes"_s, u"attachments"_s})
        EXPECT_TRUE(names(u"table"_s).contains(t)) << t.toStdString();
    EXPECT_TRUE(names(u"index"_s).contains(u"idx_users_remote_id"_s));
    EXPECT_TRUE(names(u"index"_s).contains(u"idx_parked_changes_row_id"_s));
    // The file lacked tables whose creation step lies at or below its version (products,
    // customers, accounts...): they are made after the ladder, with every index and the
    // system accounts, instead of staying missing for good.
    int described = 0;
    for (const TableMeta* t : allTableMetas())
        described += int(t->indexes.size());
    // The described tables, and the balances the file keeps of its journal.
    EXPECT_EQ(names(u"table"_s).size(), size_t(describedTableCount) + 1);
    EXPECT_TRUE(names(u"table"_s).contains(u"account_balances"_s));
    EXPECT_EQ(names(u"index"_s).size(), described);
    for (const QString& t : {u"products"_s, u"customers"_s, u"invoices"_s, u"accounts"_s})
        EXPECT_TRUE(names(u"table"_s).contains(t)) << t.toStdString();
    if (describedTableCount == 96)
        EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM accounts WHERE is_system = 1"_s)).toInt(), 31);
    EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM sync_queues"_s)).toInt(), 1); // its rows untouched
}

TEST_F(SchemaMigratorTest, StepThatFindsTheColumnAddsNothing)
{
    // A version-50 file whose tables already have their current columns, db_scope_key
    // among them (step 51 must pass).
    QString script;
    for (const TableMeta* t : allTableMetas())
        if (t->since <= 50)
            script += t->createSql() + u";\n"_s;
    prepareOldFile(50, script + u"INSERT INTO app_settings (id) VALUES (1);"_s);
    open();
    EXPECT_EQ(await(db->scalar(u"PRAGMA user_version"_s)).toInt(), SchemaMigrator::schemaVersion);
    EXPECT_EQ(await(db->run([](DbConnection& c) { return c.columnNames(u"app_settings"_s); })).count(u"db_scope_key"_s),
        1);
}

// A file at the current version that lacks a table (and the seeds that come with it)
// gets them at its next opening; what it has stays as it was.
TEST_F(SchemaMigratorTest, CurrentFileLackingATableGetsItAtTheNextOpening)
{
    QString script;
    for (const TableMeta* t : allTableMetas())
        if (t->sqlName != u"accounts"_s && t->sqlName != u"customers"_s)
            script += t->createSql() + u";\n"_s;
    prepareOldFile(SchemaMigrator::schemaVersion, script + u"INSERT INTO app_settings (id) VALUES (1);"_s);
    open();
    EXPECT_EQ(await(db->scalar(u"PRAGMA user_version"_s)).toInt(), SchemaMigrator::schemaVersion);
    EXPECT_TRUE(names(u"table"_s).contains(u"customers"_s));
    EXPECT_TRUE(names(u"table"_s).contains(u"accounts"_s));
    EXPECT_GT(await(db->scalar(u"SELECT count(*) FROM accounts WHERE is_system = 1"_s)).toInt(), 0);
    EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM app_settings"_s)).toInt(), 1);
    // The described tables, and the balances the file keeps of its journal.
    EXPECT_EQ(names(u"table"_s).size(), size_t(describedTableCount) + 1);
    EXPECT_TRUE(names(u"table"_s).contains(u"account_balances"_s));
}

TEST_F(SchemaMigratorTest, FailedStepLeavesTheFileAtItsVersion)
{
    // Something already named attachments that is not a table makes step 48 fail after
    // steps 36 to 47 ran in the same opening.
    prepareOldFile(35,
        SyncQueuesTable::staticMeta().createSql() + u"; "_s + AppSettingsTable::staticMeta().createSql()
            + u"; CREATE VIEW attachments AS SELECT 1 AS x;"_s);
    db = std::make_unique<AppDatabase>();
    EXPECT_TRUE(test::failureOf(db->ensureOpen()));
    EXPECT_TRUE(test::failureOf(db->scalar(u"SELECT 1"_s))); // every later statement fails too
    db.reset();
    DbConnection c;
    c.open(scopedPath(), *platform->secrets->peek(u"db_encryption_key"_s));
    EXPECT_EQ(c.userVersion(), 35);
    EXPECT_FALSE(c.tableExists(u"parked_changes"_s)); // created at step 36, rolled back
}

// A column that ALTER TABLE cannot add (current-time default, NOT NULL without default)
// is added by rebuilding the table; rows, values and indexes survive.
TEST_F(SchemaMigratorTest, UnalterableColumnsAreAddedByRebuilding)
{
    static const ColumnMeta columns[] = {
        {u"id", u"id", ColumnType::Integer, false, DefaultKind::None, {}, true, u"PRIMARY KEY AUTOINCREMENT", 0,
            false, {}},
        {u"name", u"name", ColumnType::Text, false, DefaultKind::None, {}, false, {}, 0, true, {}},
        {u"stamped_at", u"stampedAt", ColumnType::DateTime, false, DefaultKind::CurrentTime,
            u"(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))", false, {}, 20, false, {}},
        {u"code", u"code", ColumnType::Text, false, DefaultKind::None, {}, false, {}, 20, true, u"none"},
    };
    static const QStringView key[] = {u"id"};
    static const TableMeta meta{u"gadgets", u"Gadget", u"GadgetsCompanion", u"GadgetsTable", u"gadgets", 1,
        std::span<const ColumnMeta>(columns), std::span<const QStringView>(key), false, {}, {}};
    DbConnection c;
    c.open(QDir(documents()).filePath(u"rebuild.sqlite"_s), std::nullopt);
    c.executeScript(u"CREATE TABLE gadgets (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"name\" TEXT NOT NULL);"
                    u"CREATE INDEX idx_gadgets_name ON gadgets (name);"
                    u"INSERT INTO gadgets (name) VALUES ('a'), ('b');"_s);
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    c.transaction([&](DbConnection& c) {
        EXPECT_TRUE(SchemaMigrator::addColumnIfMissing(c, meta, 2));
        EXPECT_FALSE(SchemaMigrator::addColumnIfMissing(c, meta, 2));
        // The rebuild made the table with every column of its definition at once.
        EXPECT_FALSE(SchemaMigrator::addColumnIfMissing(c, meta, 3));
    });
    const auto rows = c.query(u"SELECT id, name, stamped_at, code FROM gadgets ORDER BY id"_s);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at(1).toString(), u"b"_s);
    EXPECT_GE(rows[0].at(2).toLongLong(), before);
    EXPECT_EQ(rows[0].at(3).toString(), u"none"_s);
    EXPECT_EQ(c.scalar(u"SELECT count(*) FROM sqlite_master WHERE name = 'idx_gadgets_name'"_s).toInt(), 1);
    // Later inserts still take the declared current-time default.
    c.execute(u"INSERT INTO gadgets (name, code) VALUES ('c', 'x')"_s);
    EXPECT_GE(c.scalar(u"SELECT stamped_at FROM gadgets WHERE name = 'c'"_s).toLongLong(), before);
}

} // namespace schema_migrator_test
} // namespace brovan
