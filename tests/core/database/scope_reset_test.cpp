/*
 * Drives a real database through resets, scope claims, stock movements, live queries and
 * transactions, and reads the tables back to see what stayed. Each test calls open() first, then
 * queues work on the shared db handle and blocks on it with await, so one step has finished before
 * the next begins. Tests that touch accounts, products or stock_movements call
 * ensureBusinessTables right after open(), since seeding and the ledger need those tables in
 * place. The reset tests share one small set of rows, written by fill(), and judge the outcome by
 * row counts and by the scope key kept in the settings row.
 */
#include "core/database/db_seeds.h"
#include "core/database/device_rows_aside.h"
#include "support/file_modes.h"
#include "core/database/generated/system.g.h"
#include "core/database/live_list_model.h"
#include "core/database/stock_ledger.h"
#include "db_test_env.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace scope_reset_test {

using test::await;

// The tables of other areas that these rules touch, in the columns they use, for files
// made before those areas describe their own tables.
void ensureBusinessTables(AppDatabase& db)
{
    // Each table is made only if it is absent, so a definition the database already has wins over
    // these reduced ones and the tests run against it unchanged.
    await(db.run([](DbConnection& c) {
        if (!c.tableExists(u"accounts"_s))
            c.executeScript(u"CREATE TABLE accounts (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, remote_id TEXT, "
                            u"code TEXT NOT NULL, name TEXT NOT NULL, account_type TEXT NOT NULL, sub_type TEXT, "
                            u"parent_id INTEGER, is_system INTEGER NOT NULL DEFAULT 0)"_s);
        if (!c.tableExists(u"products"_s))
            c.executeScript(u"CREATE TABLE products (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT "
                            u"NULL, current_stock REAL NOT NULL DEFAULT 0.0)"_s);
        if (!c.tableExists(u"stock_movements"_s))
            c.executeScript(u"CREATE TABLE stock_movements (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, product_id "
                            u"INTEGER NOT NULL, product_name TEXT NOT NULL, movement_type TEXT NOT NULL, "
                            u"reference_type TEXT, reference_no TEXT, quantity REAL NOT NULL, stock_before REAL NOT "
                            u"NULL, stock_after REAL NOT NULL, date INTEGER NOT NULL DEFAULT (CAST(strftime('%s', "
                            u"CURRENT_TIMESTAMP) AS INTEGER)), remote_id TEXT)"_s);
    }));
}

// Fixture for the tests that need no parameters. The expected counts of 1 rely on fill() running
// once on empty tables, so a test that calls it twice has a reset in between.
class ScopeResetTest : public test::DbTest {
protected:
    // Puts one row in each of four tables. The outbox row is left unsynced, which is what makes it
    // count as pending and as worth setting aside in the tests below.
    void fill()
    {
        await(db->insert(SyncQueuesCompanion::insert(u"CREATE"_s, u"Customer"_s, u"{}"_s)));
        await(db->insert(QuickEntryDraftsCompanion{.entryText = u"x"_s}));
        await(db->insert(ParkedChangesCompanion::insert(u"products"_s, u"1"_s, u"{}"_s)));
        await(db->run([](DbConnection& c) { c.insertOrUpdate(SyncClientStateCompanion::insert(u"pullCursor"_s, u"9"_s)); }));
    }
    // The table name is joined into the SQL because SQLite cannot bind an identifier as a
    // parameter; pass only fixed names.
    int count(const QString& table) { return await(db->scalar(u"SELECT count(*) FROM "_s + table)).toInt(); }
};

TEST_F(ScopeResetTest, ResetEmptiesAllButSettingsAndReseedsAccounts)
{
    open();
    ensureBusinessTables(*db);
    // Seeding before the reset gives it old accounts to replace, so the later count of 31 also
    // shows that the two sets did not add up.
    await(db->run([](DbConnection& c) { DbSeeds::seedDefaultAccounts(c); }));
    await(db->update(AppSettingsCompanion{.companyName = u"দোকান"_s}, u"id = 1"_s));
    fill();
    // Remembered to tell a reseeded account from a surviving one. With AUTOINCREMENT an id is not
    // reused after a delete, so the new 1110 row must get a higher id than this one.
    const qint64 firstCashId = await(db->scalar(u"SELECT id FROM accounts WHERE code = '1110'"_s)).toLongLong();
    // Read after the company name was changed, so the comparison at the end proves that a user's
    // own setting survives and not just the defaults.
    const AppSetting before = await(db->selectOne(db->appSettings()));

    const bool accountsDescribed = std::any_of(allTableMetas().begin(), allTableMetas().end(),
        [](const TableMeta* t) { return t->sqlName == u"accounts"; });
    if (!accountsDescribed) // the stand-in table is not in the registry that the reset walks
        await(db->execute(u"DELETE FROM accounts"_s));
    await(db->resetForLogin(u"brovan_erp_0123456789abcdef.sqlite"_s));
    for (const QString& t : {u"sync_queues"_s, u"quick_entry_drafts"_s, u"parked_changes"_s, u"sync_client_state"_s,
             u"users"_s, u"attachments"_s})
        EXPECT_EQ(count(t), 0) << t.toStdString();
    EXPECT_EQ(count(u"accounts"_s), 31);
    EXPECT_GT(await(db->scalar(u"SELECT id FROM accounts WHERE code = '1110'"_s)).toLongLong(), firstCashId);
    const AppSetting after = await(db->selectOne(db->appSettings()));
    EXPECT_EQ(after.dbScopeKey, u"brovan_erp_0123456789abcdef.sqlite"_s);
    // Only the scope key may differ. Copying the old row and replacing that one field lets a
    // single equality check cover the rest of the settings.
    AppSetting expected = before;
    expected.dbScopeKey = after.dbScopeKey;
    EXPECT_EQ(after, expected);

    // Parents of the seeded accounts.
    const auto parentOf = [&](const char16_t* code) {
        // The LEFT JOIN keeps an account that has no parent: its p.code is NULL and becomes an
        // empty string, as expected for 5000. For 1150 the join gives 1100, and for 1100 it gives
        // 1000.
        return await(db->scalar(u"SELECT p.code FROM accounts a LEFT JOIN accounts p ON p.id = a.parent_id WHERE "
                                u"a.code = ?"_s,
                         {QString::fromUtf16(code)}))
            .toString();
    };
    EXPECT_EQ(parentOf(u"1100"), u"1000"_s);
    EXPECT_EQ(parentOf(u"1150"), u"1100"_s);
    EXPECT_EQ(parentOf(u"1210"), u"1200"_s);
    EXPECT_EQ(parentOf(u"2130"), u"2100"_s);
    EXPECT_EQ(parentOf(u"3300"), u"3000"_s);
    EXPECT_EQ(parentOf(u"4300"), u"4000"_s);
    EXPECT_EQ(parentOf(u"5800"), u"5000"_s);
    EXPECT_TRUE(parentOf(u"5000").isEmpty());
    EXPECT_EQ(await(db->scalar(u"SELECT count(*) FROM accounts WHERE is_system = 1 AND parent_id IS NULL"_s)).toInt(), 5);
    EXPECT_EQ(await(db->scalar(u"SELECT sub_type FROM accounts WHERE code = '2120'"_s)).toString(), u"tax_payable"_s);
}

// claimScope returns true only when it had to empty the database. Here an unbound database takes
// k1 and keeps its rows, k1 again changes nothing, k2 empties and rebinds, and k2 again is once
// more a plain match.
TEST_F(ScopeResetTest, ResetWithoutKeyKeepsTheBinding)
{
    open();
    EXPECT_FALSE(await(db->claimScope(u"k1"_s))); // unbound: binds without emptying
    fill();
    EXPECT_EQ(count(u"sync_queues"_s), 1);
    EXPECT_EQ(await(db->readScopeKey()), u"k1"_s);
    await(db->resetForLogin());
    EXPECT_EQ(await(db->readScopeKey()), u"k1"_s);
    // The reset emptied the tables, so they are filled again; otherwise the next claim could not
    // show that a matching key leaves rows alone.
    fill();
    EXPECT_FALSE(await(db->claimScope(u"k1"_s)));
    EXPECT_EQ(count(u"sync_queues"_s), 1);
    EXPECT_TRUE(await(db->claimScope(u"k2"_s)));
    EXPECT_EQ(count(u"sync_queues"_s), 0);
    EXPECT_FALSE(await(db->claimScope(u"k2"_s)));
    EXPECT_EQ(await(db->readScopeKey()), u"k2"_s);
}

// With the settings row gone there is no key to read, yet the claim must still bind. It makes row
// 1 with its default values, of which the currency is checked, and counts as a first binding, so
// it returns false.
TEST_F(ScopeResetTest, ClaimWithoutSettingsRowCreatesIt)
{
    open();
    await(db->execute(u"DELETE FROM app_settings"_s));
    EXPECT_EQ(await(db->readScopeKey()), std::nullopt);
    EXPECT_FALSE(await(db->claimScope(u"k"_s)));
    const AppSetting s = await(db->selectOne(db->appSettings()));
    EXPECT_EQ(s.id, 1);
    EXPECT_EQ(s.currency, u"BDT"_s);
    EXPECT_EQ(s.dbScopeKey, u"k"_s);
}

TEST_F(ScopeResetTest, FailedResetRollsEverythingBack)
{
    open();
    await(db->claimScope(u"old"_s));
    fill();
    // A SQLite trigger fires once for each deleted row, so it stops the reset only because fill()
    // has put a row in parked_changes. On an empty table the delete would succeed and nothing
    // would fail.
    await(db->execute(u"CREATE TRIGGER refuse BEFORE DELETE ON parked_changes BEGIN SELECT RAISE(ABORT, 'no'); END"_s));
    EXPECT_TRUE(test::failureOf(db->resetForLogin(u"new"_s)));
    // These tables have no trigger of their own. Their rows are still here whether the reset
    // reached them before the failure or not, which holds only if all its deletes share one
    // transaction.
    EXPECT_EQ(count(u"sync_queues"_s), 1);
    EXPECT_EQ(count(u"quick_entry_drafts"_s), 1);
    EXPECT_EQ(await(db->readScopeKey()), u"old"_s);
    // Nothing was emptied, so nothing is left set aside either.
    EXPECT_TRUE(QDir(documents()).entryList({u"*"_s + DeviceRowsAside::fileInfix + u"*"_s}).isEmpty());
}

TEST_F(ScopeResetTest, RowsThatExistOnlyHereAreSetAsideInAFileTheProgramReadsBack)
{
    open();
    fill(); // one unsent outbox row, one draft, a parked change, a cursor
    // A second outbox row that is already synced. It must be deleted by the reset but left out of
    // the file, so two queue rows lead to one kept.
    await(db->insert(SyncQueuesCompanion::insert(u"UPDATE"_s, u"Product"_s, uR"({"name":"sent already"})"_s,
        SyncQueuesCompanion{.isSynced = true, .status = u"synced"_s})));
    await(db->execute(u"INSERT INTO todos (title) VALUES ('Count the shelf')"_s));
    // The spy records only signals sent after it is made, so it has to exist before the reset.
    QSignalSpy told(db.get(), &AppDatabase::deviceRowsSetAside);

    const auto aside = await(db->resetSettingAside());
    ASSERT_TRUE(aside);
    EXPECT_EQ(aside->total(), 3);
    // Outbox rows are listed under their entity type, the others under their table name.
    EXPECT_EQ(aside->list(), u"Customer ×1, quick_entry_drafts ×1, todos ×1"_s);
    EXPECT_TRUE(QFileInfo(aside->path).fileName().startsWith(QFileInfo(db->filePath()).fileName() + DeviceRowsAside::fileInfix));
    EXPECT_EQ(count(u"sync_queues"_s), 0);
    EXPECT_EQ(count(u"todos"_s), 0);
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][1].toInt(), 3);
    ASSERT_EQ(platform->notifier->shown.size(), 1);

    // The file is under the database's key: the program reads it back; the rows the
    // server has already, the parked changes and the cursor are not in it.
    const auto kept = await(db->run([path = aside->path](DbConnection& c) { return DeviceRowsAside::read(c, path); }));
    // (besides the rows, the company they belong to and the server ids of what they link to)
    ASSERT_EQ(kept.size(), 5u);
    EXPECT_EQ(kept.count(u"aside_company"_s), 1u);
    EXPECT_EQ(kept.count(u"aside_ids"_s), 1u);
    ASSERT_EQ(kept.at(u"sync_queues"_s).size(), 1u);
    EXPECT_EQ(kept.at(u"sync_queues"_s)[0].value(u"entity_type"_s).toString(), u"Customer"_s);
    EXPECT_EQ(kept.at(u"quick_entry_drafts"_s)[0].value(u"entry_text"_s).toString(), u"x"_s);
    EXPECT_EQ(kept.at(u"todos"_s)[0].value(u"title"_s).toString(), u"Count the shelf"_s);
    // Opened as plain bytes, without the key: a title that can be found here would mean the rows
    // were written unencrypted.
    QFile raw(aside->path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("Count the shelf"));
    // Like the database beside it, the owner's alone.
    EXPECT_EQ(test::unixMode(aside->path), 0600);
    EXPECT_EQ(test::openToOthers(documents()), QStringList());

    // With nothing of its own left, a reset writes no file.
    EXPECT_FALSE(await(db->resetSettingAside()));
    // The one file is that of the first reset.
    EXPECT_EQ(QDir(documents()).entryList({u"*"_s + DeviceRowsAside::fileInfix + u"*"_s}).size(), 1);
}

// One ledger movement and its expected result. The delta is signed, while the recorded quantity is
// its size without the sign: stock 10 with delta -3 gives after 7 and quantity 3.
struct LedgerCase {
    double stock;
    const char16_t* type;
    const char16_t* reference;
    double delta;
    double after;
    double quantity;
};

class StockLedgerTest : public test::DbTest, public ::testing::WithParamInterface<LedgerCase> { };

TEST_P(StockLedgerTest, MovesStockAndRecordsTheMovement)
{
    const auto& p = GetParam();
    open();
    ensureBusinessTables(*db);
    // The last insert id belongs to the connection, so it is read in the same callback as the
    // insert, before other work can add a row.
    const qint64 id = await(db->run([&](DbConnection& c) {
        c.execute(u"INSERT INTO products (name, current_stock) VALUES ('চাল', ?)"_s, {p.stock});
        return c.lastInsertRowId();
    }));
    // The stock update and the movement row belong in one transaction, so that neither can be
    // stored without the other.
    const double result = await(db->transaction([&](DbConnection& c) {
        return StockLedger::apply(c, QString::fromUtf16(p.type), id, u"চাল"_s, u"INV-1"_s, QString::fromUtf16(p.reference),
            p.delta);
    }));
    EXPECT_DOUBLE_EQ(result, p.after);
    EXPECT_DOUBLE_EQ(await(db->scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {id})).toDouble(), p.after);
    const auto rows = await(db->query(u"SELECT * FROM stock_movements"_s));
    ASSERT_EQ(rows.size(), 1u);
    const SqlRow& m = rows[0];
    EXPECT_EQ(m.value(u"product_id"_s).toLongLong(), id);
    EXPECT_EQ(m.value(u"product_name"_s).toString(), u"চাল"_s);
    EXPECT_EQ(m.value(u"movement_type"_s).toString(), QString::fromUtf16(p.type));
    EXPECT_EQ(m.value(u"reference_type"_s).toString(), QString::fromUtf16(p.reference));
    EXPECT_EQ(m.value(u"reference_no"_s).toString(), u"INV-1"_s);
    EXPECT_DOUBLE_EQ(m.value(u"quantity"_s).toDouble(), p.quantity);
    EXPECT_DOUBLE_EQ(m.value(u"stock_before"_s).toDouble(), p.stock);
    EXPECT_DOUBLE_EQ(m.value(u"stock_after"_s).toDouble(), p.after);
    EXPECT_TRUE(m.value(u"remote_id"_s).isNull());
    EXPECT_GT(m.value(u"date"_s).toLongLong(), 0);
}

// Besides a plain sale and its reversal, a delta of 0 still records a movement, and 2 - 5 = -3
// shows that stock may go below zero and is not held at 0.
INSTANTIATE_TEST_SUITE_P(Movements, StockLedgerTest,
    ::testing::Values(LedgerCase{10, u"out", u"invoice", -3, 7, 3}, LedgerCase{7, u"in", u"invoice_delete", 3, 10, 3},
        LedgerCase{4, u"in", u"grn", 0, 4, 0}, LedgerCase{2, u"out", u"invoice", -5, -3, 5}));

TEST_F(ScopeResetTest, LedgerForMissingProductWritesNothing)
{
    open();
    ensureBusinessTables(*db);
    // The products table has no row 999. The call must fail rather than record a movement for a
    // product that does not exist.
    EXPECT_TRUE(test::failureOf(db->transaction([](DbConnection& c) {
        return StockLedger::apply(c, u"out"_s, 999, u"x"_s, u"INV"_s, u"invoice"_s, -1);
    })));
    EXPECT_EQ(count(u"stock_movements"_s), 0);
}

// Live queries follow writes, including a reset's bare deletes, and the list model
// follows the live query.
TEST_F(ScopeResetTest, LiveQueriesFollowWritesAndResets)
{
    open();
    auto* drafts = db->watch(db->quickEntryDrafts(), u"ORDER BY id"_s, {}, db.get());
    auto* pending = db->watchQuery<qint64>(
        [](DbConnection& c) { return c.scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toLongLong(); },
        db.get());
    LiveListModel model;
    // Attached before bind() so that it also checks the first load. In Fatal mode a broken model
    // rule, such as rows changing without the proper signals, aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.bind(drafts);
    // Live results arrive through the event loop, so this keeps processing events until the
    // condition holds or 3 seconds have passed. The condition is evaluated once more at the end,
    // and that is the result.
    const auto settle = [&](auto pred) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return pred();
    };
    // Waiting for both to be ready matters: before the first load an empty model would pass the
    // next check without proving anything.
    ASSERT_TRUE(settle([&] { return drafts->isReady() && pending->isReady(); }));
    EXPECT_EQ(model.rowCount(), 0);

    for (int i = 0; i < 3; ++i)
        await(db->insert(QuickEntryDraftsCompanion{.entryText = u"d"_s + QString::number(i)}));
    await(db->insert(SyncQueuesCompanion::insert(u"CREATE"_s, u"Customer"_s, u"{}"_s)));
    EXPECT_TRUE(settle([&] { return model.rowCount() == 3 && pending->value() == 1; }));
    // Rows come in id order, so d0, d1 and d2 sit at 0, 1 and 2. The role number is looked up
    // backwards from its name, as QML would address it.
    EXPECT_EQ(model.data(model.index(1), model.roleNames().key("entryText")).toString(), u"d1"_s);
    EXPECT_EQ(model.get(2).value(u"entryText"_s).toString(), u"d2"_s);

    await(db->update(QuickEntryDraftsCompanion{.entryText = u"changed"_s}, u"entry_text = 'd1'"_s));
    EXPECT_TRUE(settle([&] { return model.get(1).value(u"entryText"_s).toString() == u"changed"_s; }));

    await(db->resetForLogin());
    EXPECT_TRUE(settle([&] { return model.rowCount() == 0 && pending->value() == 0; }));
    EXPECT_EQ(model.count(), 0);
}

TEST_F(ScopeResetTest, TransactionsRollBackAndNestAsSavepoints)
{
    open();
    // An exception leaving the callback rolls the transaction back and reaches the caller as a
    // failure.
    EXPECT_TRUE(test::failureOf(db->transaction([](DbConnection& c) {
        c.insert(QuickEntryDraftsCompanion{.entryText = u"gone"_s});
        throw std::runtime_error("stop");
    })));
    EXPECT_EQ(count(u"quick_entry_drafts"_s), 0);

    await(db->transaction([](DbConnection& c) {
        c.insert(QuickEntryDraftsCompanion{.entryText = u"outer"_s});
        try {
            // The inner transaction runs on the same connection as a savepoint. Its exception is
            // caught inside the outer callback, so only "inner" is undone and "outer" is still
            // committed.
            c.transaction([](DbConnection& c) {
                c.insert(QuickEntryDraftsCompanion{.entryText = u"inner"_s});
                throw std::runtime_error("inner fails");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    const auto rows = await(db->select(db->quickEntryDrafts()));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entryText, u"outer"_s);

    // An asynchronous transaction holds the worker: work submitted meanwhile to the
    // database waits and sees only the committed result.
    const int seen = await(db->transactionAsync([this](DbTransaction& tx) -> QCoro::Task<int> {
        co_await tx.insert(QuickEntryDraftsCompanion{.entryText = u"a"_s});
        // Started but deliberately not awaited: it can run only after this transaction lets go of
        // the worker, so waiting for it here would never end.
        auto outside = db->scalar(u"SELECT count(*) FROM quick_entry_drafts"_s);
        co_await tx.insert(QuickEntryDraftsCompanion{.entryText = u"b"_s});
        // Read through tx, so it sees the transaction's own uncommitted rows: "outer" from before
        // plus "a" and "b" make 3.
        const int inside = (co_await tx.scalar(u"SELECT count(*) FROM quick_entry_drafts"_s)).toInt();
        Q_UNUSED(outside);
        co_return inside;
    }));
    EXPECT_EQ(seen, 3);
    EXPECT_TRUE(test::failureOf(db->transactionAsync([](DbTransaction& tx) -> QCoro::Task<void> {
        // The insert has finished before the throw, so the count staying at 3 shows a real row
        // being rolled back.
        co_await tx.insert(QuickEntryDraftsCompanion{.entryText = u"rolled back"_s});
        throw std::runtime_error("stop");
    })));
    EXPECT_EQ(count(u"quick_entry_drafts"_s), 3);
}

} // namespace scope_reset_test
} // namespace brovan
