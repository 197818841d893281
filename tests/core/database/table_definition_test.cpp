/*
 * Follows the generated system tables from metadata to stored rows: the fixed table order, the
 * CREATE text, the seeded settings row, writes through companions and column maps, and records
 * read back, printed and turned into JSON. Tests that touch data call open() first and wait for
 * each database call with await; failureOf gives the error text of a call that is meant to fail.
 * Many expectations are whole strings or exact lists, so a new column, default or position in the
 * schema has to be carried over here too.
 */
#include "core/database/generated/system.g.h"
#include "db_test_env.h"

#include "core/database/db_seeds.h"
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace table_definition_test {

using test::await;
using test::failureOf;

class TableDefinitionTest : public test::DbTest { };

TEST_F(TableDefinitionTest, RegistryFollowsTheFixedOrder)
{
    QStringList order;
    for (QStringView t : fixedTableOrder())
        order << t.toString();
    ASSERT_EQ(order.size(), 97);
    EXPECT_EQ(order.indexOf(u"app_settings"_s), 56); // the 57th
    EXPECT_EQ(order.first(), u"users"_s);
    EXPECT_EQ(order.mid(1, 4), (QStringList{u"sync_queues"_s, u"customers"_s, u"customer_areas"_s, u"products"_s}));

    // No open() here: the registry and the accessors are read from the object alone, before any
    // data is touched.
    AppDatabase db;
    QStringList registry;
    for (const Table* t : db.allTables())
        registry << t->actualTableName();
    // The expected list is the fixed order cut down to the registered tables, so only the relative
    // order counts while some are not registered. A registered table that the fixed order does not
    // name, or one registered twice, still fails, as it cannot appear that way in this list.
    QStringList expected;
    for (const QString& t : order)
        if (registry.contains(t))
            expected << t;
    EXPECT_EQ(registry, expected);
    // The absolute position holds only for a full registry: each table left out ahead of
    // app_settings would move it down from 56.
    if (registry.size() == 97) {
        EXPECT_EQ(registry.indexOf(u"app_settings"_s), 56);
    }
    // Accessors are built once and kept.
    EXPECT_EQ(&db.appSettings(), &db.appSettings());
    EXPECT_EQ(db.syncClientState().actualTableName(), u"sync_client_state"_s);
}

TEST_F(TableDefinitionTest, CreateStatementFollowsTheColumnRules)
{
    // Compared whole, so column order counts as well as types and defaults. The created_at default
    // is whole seconds since the epoch; strftime gives them as text, hence the CAST to keep an
    // integer in the column.
    const QString sql = ParkedChangesTable::staticMeta().createSql();
    EXPECT_EQ(sql,
        u"CREATE TABLE IF NOT EXISTS \"parked_changes\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        u"\"entity_table\" TEXT NOT NULL, \"op\" TEXT NOT NULL DEFAULT 'U', \"row_id\" TEXT NOT NULL, "
        u"\"payload\" TEXT NOT NULL, \"retry_count\" INTEGER NOT NULL DEFAULT 0, "
        u"\"created_at\" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))"_s);
    const QString settings = AppSettingsTable::staticMeta().createSql();
    EXPECT_TRUE(settings.contains(u"\"tax_enabled\" INTEGER NOT NULL DEFAULT 1 CHECK (\"tax_enabled\" IN (0, 1))"_s));
    EXPECT_TRUE(settings.contains(u"\"company_name\" TEXT NOT NULL DEFAULT 'আমার ব্যবসা'"_s));
    EXPECT_TRUE(settings.contains(u"\"default_vat_rate\" REAL NOT NULL DEFAULT 15.0"_s));
    // A key that is not AUTOINCREMENT comes as a clause after the last column, not inline as for
    // parked_changes above; this holds for the integer id here and for the text key of
    // sync_client_state.
    EXPECT_TRUE(settings.endsWith(u", PRIMARY KEY (\"id\"))"_s));
    EXPECT_TRUE(SyncClientStateTable::staticMeta().createSql().endsWith(u", PRIMARY KEY (\"key\"))"_s));
}

TEST_F(TableDefinitionTest, SeededSettingsRowAndItsJson)
{
    // The test inserts nothing itself: the row with id 1 has to be there once open() has returned.
    AppDatabase& db = open();
    const AppSetting s = await(db.selectOne(db.appSettings(), u"WHERE id = 1"_s));
    EXPECT_EQ(s.companyName, u"আমার ব্যবসা"_s);
    EXPECT_EQ(s.businessType, u"general"_s);
    EXPECT_EQ(s.tradeType, u"retail"_s);
    EXPECT_EQ(s.currency, u"BDT"_s);
    EXPECT_EQ(s.language, u"bn"_s);
    EXPECT_EQ(s.dateFormat, u"dd/MM/yyyy"_s);
    EXPECT_EQ(s.timeFormat, u"12h"_s);
    EXPECT_EQ(s.fiscalYearStartMonth, 7);
    EXPECT_TRUE(s.taxEnabled);
    EXPECT_EQ(s.defaultVatRate, 15.0);
    EXPECT_EQ(s.invoicePrefix, u"INV"_s);
    EXPECT_FALSE(s.preventNegativeStock);
    EXPECT_TRUE(s.lowStockAlertEnabled);
    // An optional counts as true as soon as it holds a value, even an empty text, so a single ''
    // stored in place of NULL fails this line.
    EXPECT_FALSE(s.phone || s.email || s.website || s.address || s.logoPath || s.tinNumber || s.binNumber
        || s.tradeLicense || s.invoiceTerms || s.featureFlags || s.addons || s.addonFeatures || s.dbScopeKey);

    EXPECT_EQ(AppSetting::fieldNames(),
        (QStringList{u"id"_s, u"companyName"_s, u"businessType"_s, u"tradeType"_s, u"phone"_s, u"email"_s,
            u"website"_s, u"address"_s, u"logoPath"_s, u"currency"_s, u"language"_s, u"dateFormat"_s,
            u"timeFormat"_s, u"fiscalYearStartMonth"_s, u"tinNumber"_s, u"binNumber"_s, u"tradeLicense"_s,
            u"taxEnabled"_s, u"defaultVatRate"_s, u"invoicePrefix"_s, u"invoiceTerms"_s,
            u"preventNegativeStock"_s, u"lowStockAlertEnabled"_s, u"featureFlags"_s, u"addons"_s,
            u"addonFeatures"_s, u"dbScopeKey"_s}));
    const QJsonObject json = s.toJson();
    // One key for each of the 27 field names above: null fields are written as JSON null, not left
    // out. The phone check below relies on that, since a missing key reads as undefined, for which
    // isNull() is false.
    EXPECT_EQ(json.size(), 27);
    EXPECT_EQ(json.value(u"taxEnabled"_s), QJsonValue(true));
    EXPECT_EQ(json.value(u"defaultVatRate"_s), QJsonValue(15.0));
    EXPECT_TRUE(json.value(u"phone"_s).isNull());

    // Running the seed again changes nothing, even after an edit.
    await(db.update(AppSettingsCompanion{.companyName = u"দোকান"_s}, u"id = 1"_s));
    await(db.run([](DbConnection& c) { DbSeeds::seedDefaultSettings(c); }));
    const auto rows = await(db.select(db.appSettings()));
    // A single row rules out a second insert by the seed; the kept name below rules out an
    // overwrite.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].companyName, u"দোকান"_s);
    EXPECT_EQ(rows[0].currency, u"BDT"_s);
}

TEST_F(TableDefinitionTest, OutboxInsertTakesDefaultsAndOrder)
{
    AppDatabase& db = open();
    platform->clock->set(QDateTime::currentDateTime());
    // The bound is in whole seconds because createdAt is stored that way. Against milliseconds, a
    // row written at 10.9 s and kept as 10 would seem older than a bound of 10.5.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 a = await(db.insert(
        SyncQueuesCompanion::insert(u"UPDATE"_s, u"Settings"_s, u"{\"a\":1}"_s, {.localId = qint64(1)})));
    const qint64 b = await(db.insert(SyncQueuesCompanion::insert(u"CREATE"_s, u"Invoice"_s, u"{}"_s)));
    EXPECT_LT(a, b);
    // Both rows are usually written within the same second, so created_at alone would leave their
    // order open; id settles the tie in favour of the first insert.
    const auto rows = await(db.select(db.syncQueues(), u"ORDER BY created_at, id"_s));
    ASSERT_EQ(rows.size(), 2u);
    const SyncQueue& q = rows[0];
    EXPECT_EQ(q.id, a);
    EXPECT_FALSE(q.isSynced);
    EXPECT_EQ(q.retryCount, 0);
    EXPECT_EQ(q.status, u"pending"_s);
    EXPECT_FALSE(q.clientRequestId);
    EXPECT_FALSE(q.syncedAt);
    EXPECT_EQ(q.localId, 1);
    EXPECT_GE(q.createdAt.toSecsSinceEpoch(), before);
    EXPECT_LE(q.createdAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());

    const QJsonObject json = q.toJson();
    EXPECT_EQ(SyncQueue::fieldNames(),
        (QStringList{u"id"_s, u"operation"_s, u"entityType"_s, u"localId"_s, u"payload"_s, u"isSynced"_s,
            u"retryCount"_s, u"lastError"_s, u"status"_s, u"clientRequestId"_s, u"createdAt"_s, u"syncedAt"_s}));
    EXPECT_TRUE(json.value(u"syncedAt"_s).isNull());
    // JSON carries milliseconds while the column holds seconds: 1700000000 in the file becomes
    // 1700000000000 here.
    EXPECT_EQ(json.value(u"createdAt"_s).toInteger(), q.createdAt.toSecsSinceEpoch() * 1000);
}

TEST_F(TableDefinitionTest, TestBeforeAWriteReportsInTheFixedWords)
{
    AppDatabase& db = open();
    // A required column missing on insert; the same record is fine for an update.
    const auto failure = failureOf(db.insert(ParkedChangesCompanion{.entityTable = u"products"_s}));
    ASSERT_TRUE(failure);
    // The text prints the full companion with its absent fields, then one line for each failure,
    // under the field name (rowId) and not the column name (row_id). The id and the columns with a
    // default are absent too, but are not reported.
    EXPECT_EQ(*failure,
        u"Sorry, ParkedChangesCompanion(id: Value.absent(), entityTable: Value(products), op: Value.absent(), "
        u"rowId: Value.absent(), payload: Value.absent(), retryCount: Value.absent(), createdAt: Value.absent()) "
        u"cannot be used for that because: \n"
        u"• rowId: This value was required, but isn't present\n"
        u"• payload: This value was required, but isn't present\n"_s);
    EXPECT_EQ(await(db.scalar(u"SELECT count(*) FROM parked_changes"_s)).toInt(), 0);
    // The result is 0 because the table is empty. What counts is that the call gets past the check
    // although entityTable, rowId and payload are absent.
    EXPECT_EQ(await(db.update(ParkedChangesCompanion{.retryCount = qint64(2)}, u"id = ?"_s, {1})), 0);

    // A present NULL for a non-nullable column, through a column map, on insert and update.
    const TableMeta& settings = AppSettingsTable::staticMeta();
    const auto nullFailure = failureOf(db.run([&](DbConnection& c) {
        return c.updateColumns(settings, {{u"currency"_s, QVariant()}}, u"id = 1"_s);
    }));
    ASSERT_TRUE(nullFailure);
    EXPECT_TRUE(nullFailure->endsWith(u"• currency: This column is not nullable and doesn't have a default value. "
                                      u"Null fields thus can't be inserted.\n"_s));
    EXPECT_EQ(await(db.selectOne(db.appSettings())).currency, u"BDT"_s);
    // A present NULL for a nullable column writes NULL.
    await(db.run([&](DbConnection& c) {
        return c.updateColumns(settings, {{u"phone"_s, u"017"_s}}, u"id = 1"_s)
            + c.updateColumns(settings, {{u"phone"_s, QVariant()}}, u"id = 1"_s);
    }));
    EXPECT_FALSE(await(db.selectOne(db.appSettings())).phone);

    // The second argument tells an insert (true) from an update (false). An empty companion fails
    // an insert three times, for the operation, entity type and payload that
    // SyncQueuesCompanion::insert asks for; in an update an absent field only means that the
    // column is left alone.
    const ValidationResult v = db.syncQueues().validateIntegrity(SyncQueuesCompanion{}, true);
    EXPECT_FALSE(v.isValid());
    EXPECT_EQ(v.failures().size(), 3);
    EXPECT_TRUE(db.syncQueues().validateIntegrity(SyncQueuesCompanion{}, false).isValid());
}

TEST_F(TableDefinitionTest, BooleanCheckRefusesOtherValues)
{
    AppDatabase& db = open();
    // Raw SQL carries no companion or column map to check, so the refusal comes from the engine
    // through the CHECK clause in the CREATE text.
    const auto failure = failureOf(db.execute(u"UPDATE app_settings SET tax_enabled = 2 WHERE id = 1"_s));
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(u"CHECK constraint failed"_s)) << failure->toStdString();
    EXPECT_TRUE(await(db.selectOne(db.appSettings())).taxEnabled);
}

TEST_F(TableDefinitionTest, DateTimesKeepWholeSeconds)
{
    AppDatabase& db = open();
    // The 999 ms tell cutting from rounding: the stored second must be 1700000000, where rounding
    // would give 1700000001.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000999);
    const qint64 id = await(db.insert(QuickEntryDraftsCompanion{.entryText = u"x"_s, .createdAt = t}));
    const QuickEntryDraft d = await(db.selectOne(db.quickEntryDrafts(), u"WHERE id = ?"_s, {id}));
    EXPECT_EQ(d.createdAt.toMSecsSinceEpoch(), 1700000000000);
    EXPECT_EQ(d.toJson().value(u"createdAt"_s).toInteger(), 1700000000000);
    // The stored number has no time zone, so the reader has to pick one; records come back in
    // local time.
    EXPECT_EQ(d.createdAt.timeSpec(), Qt::LocalTime);
}

TEST_F(TableDefinitionTest, RowRecordsCompareHashAndPrint)
{
    AppDatabase& db = open();
    // Two separate reads, so equality and hash must rest on the field values and not on a shared
    // object.
    const AppSetting a = await(db.selectOne(db.appSettings()));
    const AppSetting b = await(db.selectOne(db.appSettings()));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    AppSetting c = a;
    c.defaultVatRate = 15.5;
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.toString().startsWith(u"AppSetting(id: 1, companyName: আমার ব্যবসা, "_s));
    // A whole real number keeps its decimal, 15.0 and not 15, as in the CREATE text.
    EXPECT_TRUE(a.toString().contains(u"defaultVatRate: 15.0, "_s));
    EXPECT_TRUE(a.toString().endsWith(u"dbScopeKey: null)"_s));
    EXPECT_TRUE(c.toString().contains(u"defaultVatRate: 15.5, "_s));

    // copyWith keeps what it is not given; the companion's too.
    const AppSettingsCompanion partial{.companyName = u"A"_s, .currency = u"USD"_s};
    const AppSettingsCompanion withId = partial.copyWith({.id = qint64(1)});
    // Only present fields become columns, under their SQL names. The other 24 settings columns
    // stay out of the map, so an update built from it would not touch them.
    EXPECT_EQ(withId.toColumns(),
        (ColumnValues{{u"id"_s, QVariant::fromValue<qint64>(1)}, {u"company_name"_s, u"A"_s}, {u"currency"_s, u"USD"_s}}));
    EXPECT_EQ(a.copyWith(partial).currency, u"USD"_s);
    EXPECT_EQ(a.copyWith(partial).invoicePrefix, u"INV"_s);
    EXPECT_TRUE(partial.toString().startsWith(u"AppSettingsCompanion(id: Value.absent(), companyName: Value(A), "_s));
}

TEST_F(TableDefinitionTest, MapReadsBehindATablePrefix)
{
    AppDatabase& db = open();
    await(db.insert(ParkedChangesCompanion::insert(u"products"_s, u"r1"_s, u"{}"_s)));
    // Each result column is named by hand as prefix, dot and SQL name, quoted because of the dot.
    // With the prefix "p", map() finds entityTable under "p.entity_table".
    const auto rows = await(db.query(u"SELECT p.id AS \"p.id\", p.entity_table AS \"p.entity_table\", p.op AS \"p.op\", "
                                     u"p.row_id AS \"p.row_id\", p.payload AS \"p.payload\", p.retry_count AS "
                                     u"\"p.retry_count\", p.created_at AS \"p.created_at\" FROM parked_changes p"_s));
    ASSERT_EQ(rows.size(), 1u);
    const ParkedChange viaPrefix = db.parkedChanges().map(rows[0], u"p");
    const ParkedChange direct = await(db.selectOne(db.parkedChanges()));
    EXPECT_EQ(viaPrefix, direct);
    EXPECT_EQ(direct.op, u"U"_s);
    EXPECT_EQ(direct.retryCount, 0);
    // Without the prefix the bare names are looked up, which this row does not have.
    EXPECT_THROW(db.parkedChanges().map(rows[0]), DatabaseError);

    // In an upsert, excluded is the engine's name for the row that could not be inserted. The
    // alias has to reach the columns as well, and it takes part in equality; an empty alias gives
    // a table equal to the original.
    const ParkedChangesTable excluded = db.parkedChanges().createAlias(u"excluded"_s);
    EXPECT_EQ(excluded.aliasedName(), u"excluded"_s);
    EXPECT_EQ(excluded.rowId().tableName(), u"excluded"_s);
    EXPECT_FALSE(excluded == db.parkedChanges());
    EXPECT_TRUE(db.parkedChanges().createAlias({}) == db.parkedChanges());
}

TEST_F(TableDefinitionTest, ClientStateWritesUpdateTheSameKey)
{
    AppDatabase& db = open();
    await(db.run([](DbConnection& c) {
        // The key column is the primary key, so a plain second insert would be refused; here the
        // later value replaces 120 and no second row appears.
        c.insertOrUpdate(SyncClientStateCompanion::insert(u"pullCursor"_s, u"120"_s));
        c.insertOrUpdate(SyncClientStateCompanion::insert(u"pullCursor"_s, u"620"_s));
    }));
    const auto rows = await(db.select(db.syncClientState()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, u"620"_s);
    EXPECT_EQ(rows[0].toColumns(), (ColumnValues{{u"key"_s, u"pullCursor"_s}, {u"value"_s, u"620"_s}}));
}

TEST_F(TableDefinitionTest, DraftsKeepBengaliTextNewestFirst)
{
    AppDatabase& db = open();
    await(db.insert(QuickEntryDraftsCompanion{.entryText = u"রহিমকে ৫০০ টাকা বাকি"_s,
        .createdAt = QDateTime::fromSecsSinceEpoch(1700000000)}));
    // The times are set five seconds apart because two defaults could fall in the same second and
    // tie. The newer draft goes in last, so plain insertion order would not pass.
    await(db.insert(QuickEntryDraftsCompanion{.entryText = u"second"_s,
        .createdAt = QDateTime::fromSecsSinceEpoch(1700000005)}));
    const auto rows = await(db.select(db.quickEntryDrafts(), u"ORDER BY created_at DESC"_s));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].entryText, u"second"_s);
    EXPECT_EQ(rows[1].entryText, u"রহিমকে ৫০০ টাকা বাকি"_s);

    const qint64 id = await(db.insert(AttachmentsCompanion::insert(u"Invoice"_s, u"42"_s)));
    const Attachment a = await(db.selectOne(db.attachments(), u"WHERE id = ?"_s, {id}));
    // Both fields were left out of the insert, with different results: the nullable uploadedAt is
    // null, while fileName comes back as an empty text.
    EXPECT_TRUE(a.toJson().value(u"uploadedAt"_s).isNull());
    EXPECT_EQ(a.toJson().value(u"fileName"_s), QJsonValue(u""_s));
}

} // namespace table_definition_test
} // namespace brovan
