#include "core/l10n/localization.h"
#include "pull_test_env.h"
#include "core/database/scope_ticket.h"

#include <QThread>
#include <future>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class ChangeLogSyncTest : public PullTest { };

QJsonObject invoiceRow(const QString& number)
{
    return {{u"invoice_number"_s, number}, {u"subtotal"_s, 100}, {u"total_amount"_s, u"100"_s}};
}

QJsonObject lineRow(const QString& invoiceId, const QString& name)
{
    return {{u"invoice_id"_s, invoiceId}, {u"description"_s, name}, {u"quantity"_s, 2}, {u"unit_price"_s, 50}};
}

TEST_F(ChangeLogSyncTest, ANewDatabaseIsSeededInSlicesWithLinesAfterTheirHeadersThenFollowsTheLog)
{
    // Enough rows for the export to be parsed in more than one piece, with the lines
    // (first in the export) in another piece than their headers.
    constexpr int n = 700;
    for (int i = 0; i < n; ++i) {
        const std::string n = std::to_string(i);
        standIn.putRow("contacts", "c" + n, {{u"name"_s, u"Contact "_s + QString::fromStdString(n)}});
        standIn.putRow("products", "p" + n, product(u"Product "_s + QString::fromStdString(n)));
        standIn.putRow("invoices", "inv" + n, invoiceRow(u"INV-"_s + QString::fromStdString(n)));
        standIn.putRow("invoice_items", "l" + n, lineRow(u"inv"_s + QString::fromStdString(n), u"Line"_s));
    }
    standIn.putRow("invoice_items", "l-extra", lineRow(u"inv0"_s, u"Second line"_s));

    const SyncResult r = pull();
    EXPECT_EQ(r.message, std::nullopt);
    EXPECT_EQ(r.count, 4 * n + 1);
    EXPECT_EQ(r.parked, 0);
    EXPECT_EQ(rowsOf(u"customers"_s), n);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), n + 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items li JOIN invoices i ON i.id = li.invoice_id WHERE i.remote_id = 'inv0'"_s), 2);
    EXPECT_EQ(cursor(), 4 * n + 1);
    EXPECT_EQ(state(SyncClientStateDao::seedVersionKey), u"7"_s);
    EXPECT_TRUE(QDateTime::fromString(state(SyncClientStateDao::seededAtKey).value_or(QString()), Qt::ISODateWithMs).isValid());
    // The head is read before the export; afterwards one page request finds nothing new.
    const auto reqs = server.requests();
    const auto at = [&](const std::string& path) {
        for (size_t i = 0; i < reqs.size(); ++i)
            if (reqs[i].path == path)
                return int(i);
        return -1;
    };
    EXPECT_LT(at("/api/sync/head"), at("/api/sync/export"));
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 1);
}

TEST(SeedOrderTest, ExportPiecesCoverTheTextAndEndAtLineFeeds)
{
    struct Case {
        QByteArray text;
        qsizetype pieceBytes;
        size_t pieces;
    };
    const QByteArray line = R"({"type":"row","table":"products","row":{"id":"p"}})";
    const Case cases[] = {
        {{}, 16, 0},
        {line, 16, 1},                                      // no line feed at all
        {line + '\n' + line + '\n' + line, 16, 3},          // the last line without one
        {line + "\r\n" + line + "\r\n", 1, 2},              // CR LF, pieces smaller than a line
        {line + '\n' + line + '\n', 4096, 1},               // all in one piece
    };
    for (const Case& c : cases) {
        const auto pieces = ChangeLogSync::exportPieces(c.text, c.pieceBytes);
        EXPECT_EQ(pieces.size(), c.pieces) << c.text.constData();
        qsizetype at = 0;
        size_t rows = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].from, at);
            if (i + 1 < pieces.size()) {
                EXPECT_EQ(c.text.at(pieces[i].to - 1), '\n');
            }
            at = pieces[i].to;
            const auto parsed = ChangeLogSync::seedRowsOf(c.text.mid(pieces[i].from, pieces[i].to - pieces[i].from));
            rows += parsed[0].size();
        }
        EXPECT_EQ(at, c.text.size());
        EXPECT_EQ(rows, ChangeLogClient::parseExportNdjson(c.text).size());
    }
}

TEST(SeedOrderTest, SlicesOf500AndHeadersAfterOtherTablesAndLinesLast)
{
    std::vector<ExportRow> rows;
    for (int i = 0; i < 1201; ++i) {
        const QString table = i % 3 == 0 ? u"invoice_items"_s : i % 3 == 1 ? u"invoices"_s : u"products"_s;
        rows.push_back({table, QJsonObject{{u"id"_s, i}}});
    }
    const auto slices = ChangeLogSync::seedSlices(rows);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0].size(), 500u);
    EXPECT_EQ(slices[1].size(), 500u);
    EXPECT_EQ(slices[2].size(), 201u);
    int last = 0;
    for (const auto& slice : slices)
        for (const QJsonObject& change : slice) {
            const int p = ChangeLogSync::seedPriority(change.value(u"table"_s).toString());
            EXPECT_GE(p, last);
            last = p;
            EXPECT_EQ(change.value(u"op"_s).toString(), u"U"_s);
            EXPECT_EQ(change.value(u"rowId"_s).toString(), QString::number(change.value(u"row"_s)[u"id"_s].toInt()));
        }
    EXPECT_EQ(ChangeLogSync::seedPriority(u"journal_entry_lines"_s), 2);
    EXPECT_EQ(ChangeLogSync::seedPriority(u"payments"_s), 1);
    EXPECT_EQ(ChangeLogSync::seedPriority(u"stock_adjustment_items"_s), 0);
}

TEST_F(ChangeLogSyncTest, ASliceWithAnOrphanLineIsAppliedRowByRowAndTheLineParked)
{
    for (int i = 0; i < 499; ++i)
        standIn.putRow("products", "p" + std::to_string(i), product(u"P"_s));
    standIn.putRow("invoice_items", "orphan", lineRow(u"inv-missing"_s, u"Lost"_s));

    const SyncResult r = pull();
    EXPECT_EQ(r.message, std::nullopt);
    EXPECT_EQ(rowsOf(u"products"_s), 499);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), 0);
    const auto p = parked();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].value(u"entity_table"_s).toString(), u"invoice_items"_s);
    EXPECT_EQ(p[0].value(u"row_id"_s).toString(), u"orphan"_s);
    EXPECT_EQ(p[0].value(u"op"_s).toString(), u"U"_s);
    EXPECT_EQ(r.parked, 1);
}

TEST_F(ChangeLogSyncTest, AChangeMadeWhileTheExportIsProducedIsPulledAfterTheSeed)
{
    standIn.putRow("products", "early", product(u"Early"_s));
    // The export is taken before "late" is written; the log already goes beyond its head.
    server.on("GET", "/api/sync/export", [this](const RecordedRequest&) {
        standIn.putRow("products", "late", product(u"Late"_s));
        return ScriptedResponse::text(200, R"({"type":"row","table":"products","row":{"id":"early","name":"Early"}})");
    });
    const SyncResult r = pull();
    EXPECT_EQ(r.message, std::nullopt);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id IN ('early', 'late')"_s), 2);
}

TEST_F(ChangeLogSyncTest, PagesFollowTheCursorUntilOneSaysNoMore)
{
    seeded();
    for (int i = 0; i < 501; ++i)
        standIn.putRow("products", "p" + std::to_string(i), product(u"P"_s));
    const SyncResult r = pull();
    EXPECT_EQ(r.count, 501);
    const auto pages = server.requestsTo("GET", "/api/sync/pull");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].param("cursor"), u"0"_s);
    EXPECT_EQ(pages[1].param("cursor"), u"500"_s);
    EXPECT_EQ(cursor(), 501);
    EXPECT_EQ(rowsOf(u"products"_s), 501);
}

// A pull whose database goes while the parked rows' first retry is on the worker (a
// sign-out, a switch, the database object's end) ends as that retry comes back: it asks
// that database nothing more and fetches no page.
TEST_F(ChangeLogSyncTest, APullWhoseDatabaseGoesDuringItsFirstRetryEndsThere)
{
    seeded();
    std::atomic<bool> release{false};
    auto holding = db->run([&release](DbConnection&) {
        while (!release)
            QThread::msleep(2);
    });
    ChangeLogSync sync(*db, ApiClient::instance(), changeApplierRegistry(*service));
    auto running = captureSync(sync.run()); // its first retry waits behind the hold
    // The retry runs and its answer is posted back; this thread takes it only once the
    // database has gone.
    std::promise<void> retried;
    db->submit(DbJob{[&retried](DbConnection&) { retried.set_value(); }, [&retried](std::exception_ptr) { retried.set_value(); }});
    release = true;
    retried.get_future().wait();
    service.reset();
    resetDatabaseForTests();
    db.reset();
    auto [value, error] = QCoro::waitFor(std::move(running));
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), ScopeEnded);
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 0);
}

TEST_F(ChangeLogSyncTest, AnEmptyPageEndsTheLoopEvenWhenItSaysMore)
{
    seeded(4);
    server.on("GET", "/api/sync/pull",
        std::vector<ScriptedResponse>{
            ScriptedResponse::json(QJsonObject{{u"changes"_s, QJsonArray{QJsonObject{{u"table"_s, u"products"_s},
                                                   {u"rowId"_s, u"p1"_s}, {u"row"_s, QJsonObject{{u"id"_s, u"p1"_s}}}}}},
                {u"nextCursor"_s, 9}, {u"hasMore"_s, true}}),
            ScriptedResponse::json(QJsonObject{{u"changes"_s, QJsonArray{}}, {u"nextCursor"_s, 12}, {u"hasMore"_s, true}})});
    EXPECT_EQ(pull().count, 1);
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 2);
    EXPECT_EQ(cursor(), 9);
}

TEST_F(ChangeLogSyncTest, ACursorThatDoesNotAdvanceStopsThePullWithAnError)
{
    seeded(4);
    server.on("GET", "/api/sync/pull",
        ScriptedResponse::json(QJsonObject{{u"changes"_s, QJsonArray{QJsonObject{{u"table"_s, u"products"_s},
                                               {u"rowId"_s, u"p1"_s}, {u"row"_s, QJsonObject{{u"id"_s, u"p1"_s}}}}}},
            {u"nextCursor"_s, 4}, {u"hasMore"_s, true}}));
    const SyncResult r = pull();
    ASSERT_TRUE(r.message);
    EXPECT_TRUE(r.message->startsWith(Localization::instance().t(u"auto.sync"_s) + u": "_s)) << r.message->toStdString();
    EXPECT_TRUE(r.message->contains(u"does not advance"_s));
    EXPECT_EQ(server.count("GET", "/api/sync/pull"), 1);
    EXPECT_EQ(cursor(), 4);
}

TEST_F(ChangeLogSyncTest, AResetSignalWipesTheDataAndSeedsAgain)
{
    struct Case {
        bool headFails;
    };
    for (const Case k : {Case{false}, Case{true}}) {
        SCOPED_TRACE(k.headFails ? "head fails" : "head answers");
        standIn.putRow("products", "kept", product(u"Kept"_s));
        seeded(standIn.headSeq());
        exec(u"INSERT INTO products (remote_id, name) VALUES ('gone', 'Not on the server any more')"_s);
        exec(u"INSERT INTO parked_changes (entity_table, row_id, payload) VALUES ('invoice_items', 'x', '{}')"_s);
        standIn.putRow("products", "in-reset-page", product(u"Page"_s));
        standIn.logReset();
        standIn.putRow("products", "after", product(u"After"_s));
        if (k.headFails)
            standIn.inject({"GET", "/sync/head", 500, QJsonObject{{u"message"_s, u"down"_s}}});

        const SyncResult r = pull();
        EXPECT_EQ(r.message, std::nullopt);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id = 'gone'"_s), 0);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id IN ('kept', 'in-reset-page', 'after')"_s), 3);
        EXPECT_EQ(parked().size(), 0u);
        // Without a head the reset page's own cursor (here the end of the log) is where
        // the log goes on, not its start.
        EXPECT_EQ(cursor(), standIn.headSeq());
        EXPECT_EQ(state(SyncClientStateDao::seedVersionKey), u"7"_s);
    }
}

// The export goes table by table, and a month's charge is written before its asset: the
// seed parks it, and the same pull applies it once the asset is in, after a reset as after
// the first seed; the next pull may be a long way off.
TEST_F(ChangeLogSyncTest, ARowNamingARecordOfALaterTableInTheExportAppliesInTheSamePull)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "after a reset" : "first seed");
        standIn.putRow("fixed_assets", "fa1", {{u"asset_code"_s, u"FA-1"_s}, {u"name"_s, u"Till"_s},
                                                  {u"purchase_date"_s, u"2026-01-10T00:00:00Z"_s}, {u"purchase_cost"_s, 1200}});
        standIn.putRow("asset_depreciations", "dep1", {{u"asset_id"_s, u"fa1"_s}, {u"period"_s, u"2026-12"_s},
                                                          {u"depreciation_amount"_s, 100}, {u"book_value_after"_s, 1100}});
        if (reset) {
            seeded(standIn.headSeq());
            standIn.logReset();
        }

        const SyncResult r = pull();
        EXPECT_EQ(r.message, std::nullopt);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM asset_depreciations d JOIN fixed_assets a ON a.id = d.asset_id "
                        u"WHERE d.remote_id = 'dep1' AND a.remote_id = 'fa1' AND d.period = '2026-12'"_s),
            1);
        EXPECT_EQ(parked().size(), 0u);
        EXPECT_EQ(r.parked, 0);
    }
}

TEST_F(ChangeLogSyncTest, ALineBeforeItsHeaderIsParkedAndAppliedOnceTheHeaderArrives)
{
    seeded();
    standIn.putRow("invoice_items", "l1", lineRow(u"inv1"_s, u"Early line"_s));
    SyncResult r = pull();
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.parked, 1);
    ASSERT_EQ(parked().size(), 1u);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), 0);

    standIn.putRow("invoices", "inv1", invoiceRow(u"INV-1"_s));
    r = pull();
    EXPECT_EQ(r.parked, 0);
    EXPECT_EQ(r.count, 2); // the header's page and the parked line's retry
    EXPECT_EQ(parked().size(), 0u);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE remote_id = 'l1' AND product_name = 'Early line'"_s), 1);
}

// A line logged before its header is parked; the same page then brings the header and a
// later edit of the line, which applies. The parked change is the older one: the retry
// after the pages must not write it over the newer one.
TEST_F(ChangeLogSyncTest, ALaterChangeOfAParkedRowLeavesTheOlderOneUnapplied)
{
    seeded();
    standIn.putRow("invoice_items", "l1", lineRow(u"inv1"_s, u"First wording"_s));
    standIn.putRow("invoices", "inv1", invoiceRow(u"INV-1"_s));
    standIn.putRow("invoice_items", "l1", lineRow(u"inv1"_s, u"Corrected wording"_s));
    const SyncResult r = pull();
    EXPECT_EQ(r.message, std::nullopt);
    EXPECT_EQ(r.parked, 0);
    EXPECT_EQ(parked().size(), 0u);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE remote_id = 'l1' AND product_name = 'Corrected wording'"_s), 1);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), 1);

    // And a later pull finds nothing older left to apply either.
    pull();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE remote_id = 'l1' AND product_name = 'Corrected wording'"_s), 1);
}

// The export lists no deletions: a record deleted while a seed is redone is simply not
// in it. Its local copy must still go, through the log from where this database stood.
class ReSeedTest : public ChangeLogSyncTest {
protected:
    qint64 warehouses(const char* remoteId)
    {
        return count(u"SELECT COUNT(*) FROM warehouses WHERE remote_id = ?"_s, {QString::fromLatin1(remoteId)});
    }
    void expectFollowsTheLogAgain()
    {
        EXPECT_EQ(warehouses("w1"), 0); // deleted on the server meanwhile
        EXPECT_EQ(warehouses("w2"), 1);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM warehouses WHERE remote_id IS NULL AND name = 'Made here'"_s), 1);
        EXPECT_EQ(cursor(), standIn.headSeq());
        EXPECT_EQ(state(SyncClientStateDao::seedVersionKey), u"7"_s);
        EXPECT_EQ(state(SyncClientStateDao::seedFromKey), std::nullopt);
    }
};

TEST_F(ReSeedTest, AReSeedAfterAnUpdateKeepsTheDeletionsLoggedSinceItsCursor)
{
    standIn.putRow("warehouses", "w1", {{u"name"_s, u"Back store"_s}});
    standIn.putRow("warehouses", "w2", {{u"name"_s, u"Shop"_s}});
    ASSERT_EQ(pull().message, std::nullopt);
    ASSERT_EQ(warehouses("w1"), 1);
    // The device falls behind the log, then an update asks for a new seed.
    standIn.removeRow("warehouses", "w1");
    standIn.putRow("warehouses", "w2", {{u"name"_s, u"Shop, renamed"_s}});
    exec(u"UPDATE sync_client_state SET value = '6' WHERE key = 'seedVersion'"_s);
    exec(u"INSERT INTO warehouses (name) VALUES ('Made here')"_s);

    const SyncResult r = pull();
    EXPECT_EQ(r.message, std::nullopt);
    expectFollowsTheLogAgain();
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM warehouses WHERE remote_id = 'w2' AND name = 'Shop, renamed'"_s), 1);
}

TEST_F(ReSeedTest, AReSeedOverACursorThatIsNoNumberFollowsTheLogFromItsBeginning)
{
    standIn.putRow("warehouses", "w1", {{u"name"_s, u"Back store"_s}});
    standIn.putRow("warehouses", "w2", {{u"name"_s, u"Shop"_s}});
    ASSERT_EQ(pull().message, std::nullopt);
    standIn.removeRow("warehouses", "w1");
    // Nothing says where this database stood: the deletion must not be taken as seen.
    exec(u"UPDATE sync_client_state SET value = 'x7' WHERE key = 'pullCursor'"_s);
    exec(u"UPDATE sync_client_state SET value = '6' WHERE key = 'seedVersion'"_s);
    exec(u"INSERT INTO warehouses (name) VALUES ('Made here')"_s);

    EXPECT_EQ(pull().message, std::nullopt);
    expectFollowsTheLogAgain();
}

TEST_F(ReSeedTest, ASeedCutOffBeforeItsEndKeepsTheDeletionsLoggedBeforeItIsRedone)
{
    standIn.putRow("warehouses", "w1", {{u"name"_s, u"Back store"_s}});
    standIn.putRow("warehouses", "w2", {{u"name"_s, u"Shop"_s}});
    exec(u"INSERT INTO warehouses (name) VALUES ('Made here')"_s);
    // The program stops after the export's rows are written, before the seed is marked.
    exec(u"CREATE TRIGGER cut_off BEFORE INSERT ON sync_client_state WHEN NEW.key = 'seedVersion' "
         u"BEGIN SELECT RAISE(ABORT, 'cut off'); END"_s);
    EXPECT_TRUE(pull().message.has_value());
    ASSERT_EQ(warehouses("w1"), 1);
    ASSERT_EQ(state(SyncClientStateDao::seedVersionKey), std::nullopt);
    exec(u"DROP TRIGGER cut_off"_s);
    standIn.removeRow("warehouses", "w1");
    standIn.putRow("warehouses", "w3", {{u"name"_s, u"Depot"_s}});

    const SyncResult r = pull(); // the seed again, from the new head's export
    EXPECT_EQ(r.message, std::nullopt);
    expectFollowsTheLogAgain();
    EXPECT_EQ(warehouses("w3"), 1);
}

TEST_F(ChangeLogSyncTest, AStoredCursorThatIsNotANumberStartsFromTheBeginning)
{
    seeded();
    exec(u"UPDATE sync_client_state SET value = 'abc' WHERE key = 'pullCursor'"_s);
    pull();
    EXPECT_EQ(server.requestsTo("GET", "/api/sync/pull").at(0).param("cursor"), u"0"_s);
}

class ParkedChangeTest : public PullTest {
protected:
    ParkedChangeStore::RetryOutcome retry()
    {
        const auto registry = coreChangeAppliers();
        return wait(db->run([registry](DbConnection& c) { return ParkedChangeStore::retry(c, registry); }));
    }
    void park(const QJsonObject& change)
    {
        wait(db->run([change](DbConnection& c) { ParkedChangeStore::park(c, change); }));
    }
    static QJsonObject lineChange(const QString& rowId, const QString& invoice, const QString& name)
    {
        return {{u"table"_s, u"invoice_items"_s}, {u"rowId"_s, rowId}, {u"row"_s, lineRow(invoice, name)}};
    }
};

TEST_F(ParkedChangeTest, AChangeThatKeepsFailingIsGivenUpOnItsTenthRetryAndReported)
{
    park(lineChange(u"l1"_s, u"nowhere"_s, u"x"_s));
    for (int n = 1; n <= 9; ++n) {
        const auto out = retry();
        EXPECT_EQ(out.applied, 0);
        EXPECT_TRUE(out.dropped.isEmpty());
        EXPECT_EQ(parked().at(0).value(u"retry_count"_s).toInt(), n);
    }
    const auto out = retry();
    EXPECT_EQ(parked().size(), 0u);
    ASSERT_EQ(out.dropped.size(), 1);
    EXPECT_TRUE(out.dropped[0].startsWith(u"invoice_items/l1: UnappliableChangeException: "_s)) << out.dropped[0].toStdString();
}

TEST_F(ParkedChangeTest, ALineWaitingOnAQueuedLocalEditOfItsHeaderKeepsItsRetries)
{
    const qint64 invoice = exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('inv1', 'I', 0, 0)"_s);
    const qint64 edit = queue(u"UPDATE"_s, u"Invoice"_s, invoice, {{u"remoteId"_s, u"inv1"_s}});
    park(lineChange(u"l1"_s, u"inv1"_s, u"x"_s));
    for (int n = 0; n < 12; ++n)
        EXPECT_TRUE(retry().dropped.isEmpty());
    ASSERT_EQ(parked().size(), 1u);
    EXPECT_EQ(parked()[0].value(u"retry_count"_s).toInt(), 0);
    exec(u"UPDATE sync_queues SET is_synced = 1, status = 'synced' WHERE id = ?"_s, {edit});
    EXPECT_EQ(retry().applied, 1);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), 1);
}

// A line parked behind its header's queued edit that the server then deletes stays
// deleted: once the edit has gone, the parked change brings back no row the server no
// longer holds. Another row's parked change stays.
TEST_F(ParkedChangeTest, ADeleteFromTheServerTakesTheRowsParkedChangeWithIt)
{
    const qint64 invoice = exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('inv1', 'I', 0, 0)"_s);
    const qint64 edit = queue(u"UPDATE"_s, u"Invoice"_s, invoice, {{u"remoteId"_s, u"inv1"_s}});
    park(lineChange(u"l1"_s, u"inv1"_s, u"voided"_s));
    park(lineChange(u"l2"_s, u"inv1"_s, u"kept"_s));
    const auto registry = coreChangeAppliers();
    wait(db->run([registry](DbConnection& c) {
        applyChange(c, registry, QJsonObject{{u"table"_s, u"invoice_items"_s}, {u"op"_s, u"D"_s}, {u"rowId"_s, u"l1"_s}});
    }));
    exec(u"UPDATE sync_queues SET is_synced = 1, status = 'synced' WHERE id = ?"_s, {edit});
    EXPECT_EQ(retry().applied, 1);
    EXPECT_EQ(parked().size(), 0u);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE remote_id = 'l1'"_s), 0) << "a deleted line is back";
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoice_items WHERE remote_id = 'l2'"_s), 1);
}

TEST_F(ParkedChangeTest, ParkingAgainReplacesTheOlderChangeOfTheSameRow)
{
    park(lineChange(u"l1"_s, u"nowhere"_s, u"old"_s));
    retry();
    park(lineChange(u"l1"_s, u"nowhere"_s, u"new"_s));
    park(QJsonObject{{u"table"_s, u"invoice_items"_s}, {u"op"_s, u"D"_s}, {u"rowId"_s, u"l2"_s}, {u"row"_s, 5}});
    const auto p = parked();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].value(u"retry_count"_s).toInt(), 0);
    EXPECT_TRUE(p[0].value(u"payload"_s).toString().contains(u"new"_s));
    EXPECT_EQ(p[1].value(u"op"_s).toString(), u"D"_s);
    EXPECT_EQ(p[1].value(u"payload"_s).toString(), u"{}"_s);
}

TEST_F(ParkedChangeTest, ALineParkedBeforeItsHeaderAppliesInTheSameRetryAsTheHeader)
{
    park(lineChange(u"l1"_s, u"inv1"_s, u"x"_s));
    park(QJsonObject{{u"table"_s, u"invoices"_s}, {u"rowId"_s, u"inv1"_s},
        {u"row"_s, QJsonObject{{u"id"_s, u"inv1"_s}, {u"invoice_number"_s, u"I-1"_s}}}});
    EXPECT_EQ(retry().applied, 2);
    EXPECT_EQ(parked().size(), 0u);
}

} // namespace
} // namespace brovan::test
