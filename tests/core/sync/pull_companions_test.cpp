/*
 * Checks the parts of a pull that surround the change log: settings are copied, stock levels
 * overwrite product rows, and local rows whose records the server no longer holds are removed.
 * Parsing and error-text functions are called directly; the other tests run the service against
 * scripted HTTP answers, then read the local database and the requests recorded. Removal tests
 * give a local row a remote_id that the server's list lacks, run reconcileServerDeletions, and
 * compare the number it returns with the rows left. A row goes only after a second proof, either a
 * request for the record by its id or a second reading of the list, and much of the code sets up
 * ways for that proof to fail, stall or run over several runs.
 */
#include "core/l10n/localization.h"
#include "core/sync/pull/reconcile.h"
#include "core/sync/pull/settings_pull.h"
#include "core/sync/pull/stock_level_pull.h"
#include "pull_test_env.h"
#include "support/worker_gate.h"

#include <QSemaphore>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

// --- settings ---

struct SettingsCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    const char* body; // the settings object's members
    const char* column;
    // Three outcomes fit in one variant: invalid means the column must not be written, valid but
    // null means it must be written as NULL, and anything else is the exact value to write.
    QVariant expected; // invalid: the stored value stays
};
class SettingsValueTest : public ::testing::TestWithParam<SettingsCase> { };

// columnsFrom returns the columns to write, so a value that must be kept shows up as a column
// missing from that list. The test searches the list for the one column of its case and ignores
// the others, which the same body may also produce.
TEST_P(SettingsValueTest, ReadsEachValueForItsColumn)
{
    const SettingsCase& k = GetParam();
    const ColumnValues cols = SettingsPull::columnsFrom(obj(k.body));
    // The optional keeps "column not listed" apart from "column listed with a null value"; a bare
    // QVariant would be null in both cases.
    std::optional<QVariant> got;
    for (const auto& [column, value] : cols)
        if (column == QString::fromUtf8(k.column))
            got = value;
    // Validity has to be asked before nullness: a default-constructed QVariant also answers true
    // to isNull, so the reverse order would treat "keep" as "clear".
    if (!k.expected.isValid()) {
        EXPECT_FALSE(got) << "written: " << got->toString().toStdString();
        return;
    }
    ASSERT_TRUE(got);
    if (k.expected.isNull())
        EXPECT_TRUE(got->isNull());
    else
        EXPECT_EQ(*got, k.expected);
}

// The cases come in contrasts. With an empty object the phone is cleared but the company name is
// kept. Month 4 is read from 4, "4" and 4.0, while 13 and "abc" leave the column out. Tax accepts
// true, "true" and 1, but neither "yes" nor "TRUE". The text "NaN" is refused as a rate although
// number parsers often accept it. Objects, lists and a bare false are stored as compact JSON text.
// Numeric variants compare by value here, so 4 would equal a 64-bit 4.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsValueTest,
    ::testing::Values(SettingsCase{"MissingPhoneClears", R"({})", "phone", QVariant(QMetaType::fromType<QString>())},
        SettingsCase{"MissingNameKeeps", R"({})", "company_name", QVariant()},
        SettingsCase{"NullNameKeeps", R"({"name":null})", "company_name", QVariant()},
        SettingsCase{"Name", R"({"name":"Dokan"})", "company_name", u"Dokan"_s},
        SettingsCase{"MonthNumber", R"({"fiscalYearStartMonth":4})", "fiscal_year_start_month", 4},
        SettingsCase{"MonthText", R"({"fiscalYearStartMonth":"4"})", "fiscal_year_start_month", 4},
        SettingsCase{"MonthWholeReal", R"({"fiscalYearStartMonth":4.0})", "fiscal_year_start_month", 4},
        SettingsCase{"MonthUnreadableKeeps", R"({"fiscalYearStartMonth":"abc"})", "fiscal_year_start_month", QVariant()},
        SettingsCase{"MonthOutOfRangeKeeps", R"({"fiscalYearStartMonth":13})", "fiscal_year_start_month", QVariant()},
        SettingsCase{"TaxTrue", R"({"taxEnabled":true})", "tax_enabled", true},
        SettingsCase{"TaxTextTrue", R"({"taxEnabled":"true"})", "tax_enabled", true},
        SettingsCase{"TaxOne", R"({"taxEnabled":1})", "tax_enabled", true},
        SettingsCase{"TaxFalse", R"({"taxEnabled":"false"})", "tax_enabled", false},
        SettingsCase{"TaxYesKeeps", R"({"taxEnabled":"yes"})", "tax_enabled", QVariant()},
        SettingsCase{"TaxCapitalsKeep", R"({"taxEnabled":"TRUE"})", "tax_enabled", QVariant()},
        SettingsCase{"RateText", R"({"defaultVatRate":"15"})", "default_vat_rate", 15.0},
        SettingsCase{"RateUnreadableKeeps", R"({"defaultVatRate":"n/a"})", "default_vat_rate", QVariant()},
        SettingsCase{"RateNaNKeeps", R"({"defaultVatRate":"NaN"})", "default_vat_rate", QVariant()},
        SettingsCase{"FlagsObject", R"({"featureFlags":{"pos":true}})", "feature_flags", u"{\"pos\":true}"_s},
        SettingsCase{"FlagsFalse", R"({"featureFlags":false})", "feature_flags", u"false"_s},
        SettingsCase{"AddonsList", R"({"addons":["hr","pos"]})", "addons", u"[\"hr\",\"pos\"]"_s}),
    [](const auto& info) { return std::string(info.param.name); });

class PullCompanionsTest : public PullTest {
protected:
    // GoogleTest calls just the most derived SetUp, so the base one must be called by hand, and
    // before seeded(), which builds on it.
    void SetUp() override
    {
        PullTest::SetUp();
        seeded(); // the change log answers empty pages; these tests look at what follows
    }
};

// One queue row stands for the local edit and is moved through its statuses. While it is pending,
// syncing or failed the settings row must not change; once rejected it no longer protects the row
// and the same server answer is copied.
TEST_F(PullCompanionsTest, SettingsAreCopiedUnlessALocalEditIsUnsent)
{
    // Each local value tests a different rule once the copy goes through: the name is replaced,
    // the phone, absent from the answer, becomes NULL, and the month stays 1 because the server's
    // "x" cannot be read.
    exec(u"UPDATE app_settings SET company_name = 'Local', phone = '017', fiscal_year_start_month = 1 WHERE id = 1"_s);
    standIn.setSettings(obj(R"({"name":"Server","fiscalYearStartMonth":"x","featureFlags":{"pos":true}})"));
    const qint64 edit = queue(u"UPDATE"_s, u"Settings"_s, 1, {{u"name"_s, u"Local"_s}});
    // Failed counts as unsent too: a copy made then would overwrite an edit that may still reach
    // the server. The status is streamed into the message because the three rounds share one
    // assertion.
    for (const char* status : {"pending", "syncing", "failed"}) {
        exec(u"UPDATE sync_queues SET status = ? WHERE id = ?"_s, {QString::fromUtf8(status), edit});
        wait(service->pullSettings());
        EXPECT_EQ(scalar(u"SELECT company_name FROM app_settings WHERE id = 1"_s).toString(), u"Local"_s) << status;
    }
    // Nothing on the server side changes between the last round and this one, so the different
    // outcome comes from the queue status alone.
    exec(u"UPDATE sync_queues SET status = 'rejected' WHERE id = ?"_s, {edit});
    wait(service->pullSettings());
    const auto row = wait(db->query(u"SELECT company_name, phone, fiscal_year_start_month, feature_flags FROM app_settings"_s));
    EXPECT_EQ(row[0].value(u"company_name"_s).toString(), u"Server"_s);
    EXPECT_TRUE(row[0].value(u"phone"_s).isNull());
    EXPECT_EQ(row[0].value(u"fiscal_year_start_month"_s).toInt(), 1);
    // Compared as parsed JSON, so the spacing of the stored text does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(row[0].value(u"feature_flags"_s).toByteArray()).object(), obj(R"({"pos":true})"));
}

// settingsOf peels off at most two "data" objects and returns nothing when no settings object can
// be found.
TEST(SettingsShapeTest, TheObjectIsFoundInsideOneOrTwoEnvelopes)
{
    EXPECT_EQ(SettingsPull::settingsOf(obj(R"({"data":{"data":{"name":"X"}}})")), obj(R"({"name":"X"})"));
    EXPECT_EQ(SettingsPull::settingsOf(obj(R"({"data":{"name":"X"}})")), obj(R"({"name":"X"})"));
    // A null "data" is no envelope: the outer object is itself the settings, and its "data" member
    // is left in place.
    EXPECT_EQ(SettingsPull::settingsOf(obj(R"({"name":"X","data":null})")), obj(R"({"name":"X","data":null})"));
    EXPECT_FALSE(SettingsPull::settingsOf(QJsonValue(QJsonArray{1})));
    // A "data" holding a list gives no settings at all, instead of falling back to the outer
    // object, where every setting would look missing and the phone would be cleared.
    EXPECT_FALSE(SettingsPull::settingsOf(obj(R"({"data":[1]})")));
}

// --- stock levels ---

TEST_F(PullCompanionsTest, StockLevelsUpdateProductsByServerIdAndSkipWhatCannotBeRead)
{
    // The starting stocks 1 to 4 differ from the quantities sent, so a write or a missing write
    // can be told apart. Product '7' starts with is_synced = 0 to show later that the flag is not
    // touched.
    for (const char* sql : {"INSERT INTO products (remote_id, name, current_stock, is_synced) VALUES ('7', 'A', 1, 0)",
             "INSERT INTO products (remote_id, name, current_stock) VALUES ('p2', 'B', 2)",
             "INSERT INTO products (remote_id, name, current_stock) VALUES ('p3', 'C', 3)",
             "INSERT INTO products (remote_id, name, current_stock) VALUES ('p4', 'D', 4)"})
        exec(QString::fromUtf8(sql));
    // Seven entries, two of them usable. The number 7 must match the text key '7' and the text
    // "12.5" must read as a quantity. Then come a missing quantity, an unreadable one, an entry
    // without an id, an id with no local product, and a bare 5 in place of an object. The good p4
    // comes last to show that the bad entries do not end the reading, and its 0 that zero is a
    // quantity and not a missing value.
    server.on("GET", "/api/inventory/products/stock-levels",
        ScriptedResponse::text(200, R"({"data":[{"id":7,"stockQty":"12.5"},{"id":"p2"},{"id":"p3","stockQty":"lots"},)"
                                    R"({"stockQty":9},{"id":"nowhere","stockQty":1},5,{"id":"p4","stockQty":0}]})",
            "application/json"));
    wait(service->pullStockLevels());
    const auto stock = [&](const char* id) {
        return scalar(u"SELECT current_stock FROM products WHERE remote_id = ?"_s, {QString::fromUtf8(id)}).toDouble();
    };
    EXPECT_EQ(stock("7"), 12.5);
    EXPECT_EQ(stock("p2"), 2); // no quantity: left as it is
    EXPECT_EQ(stock("p3"), 3);
    EXPECT_EQ(stock("p4"), 0);
    // Taking the server's stock must not mark the product as pushed: other local changes to it may
    // still be waiting. Nor is the overwrite recorded as a stock movement, which the next check
    // covers.
    EXPECT_EQ(scalar(u"SELECT is_synced FROM products WHERE remote_id = '7'"_s).toInt(), 0);
    EXPECT_EQ(rowsOf(u"stock_movements"_s), 0);
}

// The server's figures do not yet include a stock change that has not been sent, so writing them
// would undo that change locally. The hold covers the whole step and not just the products
// concerned: the queue row carries no word of p1, yet p1 stays at 1.
TEST_F(PullCompanionsTest, AnUnsentStockMovingRowHoldsBackEveryStockLevel)
{
    exec(u"INSERT INTO products (remote_id, name, current_stock) VALUES ('p1', 'A', 1)"_s);
    server.on("GET", "/api/inventory/products/stock-levels",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{QJsonObject{{u"id"_s, u"p1"_s}, {u"stockQty"_s, 50}}}}}));
    const qint64 consume = queue(u"CREATE"_s, u"BatchConsume"_s, 3, {});
    exec(u"UPDATE sync_queues SET status = 'failed' WHERE id = ?"_s, {consume});
    // This row stays unsent through both pulls. The second pull still writes 50, which proves that
    // a queued product edit does not hold stock back.
    queue(u"UPDATE"_s, u"Product"_s, 1, {}); // not stock-moving
    wait(service->pullStockLevels());
    // No request at all: the queue is looked at before the server is asked, not after the answer
    // has come.
    EXPECT_EQ(server.count("GET", "/api/inventory/products/stock-levels"), 0);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products"_s).toDouble(), 1);
    exec(u"UPDATE sync_queues SET status = 'rejected' WHERE id = ?"_s, {consume});
    wait(service->pullStockLevels());
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products"_s).toDouble(), 50);
}

// --- reconciliation ---

TEST(ReconcileRemovalsTest, OnlySyncedUnprotectedRowsConfirmedGoneGo)
{
    // Worked through with 5 protected and b, e, the empty key and zz confirmed gone: row 2 goes.
    // Row 5 is confirmed gone but protected, row 3 has no server id, and row 4 has an empty one,
    // which counts as never pushed even though the empty key is in the set. Rows 1 and 6 were not
    // confirmed gone, and zz matches no row.
    const std::vector<LocalKeyPair> rows{{1, u"a"_s}, {2, u"b"_s}, {3, std::nullopt}, {4, u""_s}, {5, u"e"_s}, {6, u"f"_s}};
    // Only what the server confirmed gone is removed, and never a protected or unpushed row.
    EXPECT_EQ(confirmedRemovals(rows, {5}, {u"b"_s, u"e"_s, u""_s, u"zz"_s}), (std::vector<qint64>{2}));
    EXPECT_TRUE(confirmedRemovals(rows, {}, {}).empty());
}

// Covers the four kinds in one run, with rows that must go next to rows that must stay. Unsent
// edits are found by the local row id given to queue(), not by the server id.
TEST_F(PullCompanionsTest, RecordsTheServerNoLongerListsAreRemovedUnlessAnEditIsUnsent)
{
    const qint64 inv = exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('i-gone', 'I1', 0, 0)"_s);
    // A line of the invoice that will be removed; the count of invoice_items below must reach 0,
    // so removing an invoice has to take its lines along.
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 0, 'x', 1, 1, 1)"_s, {inv});
    const qint64 failedInv = exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('i-failed', 'I2', 0, 0)"_s);
    const qint64 rejectedInv = exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('i-rej', 'I3', 0, 0)"_s);
    // Has no remote_id, so its absence from the server's list means nothing: it has yet to be
    // created there.
    exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('never pushed', 0, 0)"_s);
    const qint64 a = queue(u"UPDATE"_s, u"Invoice"_s, failedInv, {});
    exec(u"UPDATE sync_queues SET status = 'failed' WHERE id = ?"_s, {a});
    const qint64 b = queue(u"UPDATE"_s, u"Invoice"_s, rejectedInv, {});
    exec(u"UPDATE sync_queues SET status = 'rejected' WHERE id = ?"_s, {b});
    exec(u"INSERT INTO supplier_payments (remote_id, payment_no, supplier_id, amount) VALUES ('pay-1', 'SP1', 1, 10)"_s);
    exec(u"INSERT INTO supplier_payments (remote_id, payment_no, supplier_id, amount) VALUES ('pay-2', 'SP2', 1, 10)"_s);
    // The local key is the text '42' while the list below gives the number 42. Were the two not
    // brought to the same form, a customer the server still holds would be removed.
    exec(u"INSERT INTO customers (remote_id, name) VALUES ('42', 'Listed by number')"_s);
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')"_s);
    exec(u"INSERT INTO products (name) VALUES ('Local only')"_s);
    standIn.setListedIds("/accounting/payments", std::vector<QJsonValue>{u"pay-1"_s});
    standIn.setListedIds("/accounting/contacts", std::vector<QJsonValue>{42});

    const int tried = wait(service->reconcileServerDeletions());
    // The four are i-gone, i-rej, pay-2 and p-gone. A rejected edit protects its row no more than
    // in the settings test, while the failed one keeps i-failed.
    EXPECT_EQ(tried, 4);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoices WHERE remote_id IN ('i-gone', 'i-rej')"_s), 0);
    // The two left are i-failed and the invoice that was never pushed.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoices"_s), 2);
    EXPECT_EQ(rowsOf(u"invoice_items"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM supplier_payments WHERE remote_id = 'pay-1'"_s), 1);
    EXPECT_EQ(rowsOf(u"supplier_payments"_s), 1);
    EXPECT_EQ(rowsOf(u"customers"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE name = 'Local only'"_s), 1);
    EXPECT_EQ(rowsOf(u"products"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM sync_queues"_s), 2); // nothing queued by the removals
}

struct ListCase {
    const char* name;
    std::vector<std::string> pages; // answers in turn
    // An exact number: too few means the reading stopped early, too many means it went on after
    // the outcome was settled.
    int requests;
    bool known; // the set is complete: the local product goes
};
class ServerIdListTest : public PullCompanionsTest, public ::testing::WithParamInterface<ListCase> { };

// Builds a page body with n records; meta is raw JSON text placed after the list, so it is either
// empty or starts with a comma. For n = 2 and an empty meta the result is
// {"data":[{"id":"x0"},{"id":"x1"}]}. Pages built this way repeat the same ids, which is enough
// where only completeness is checked.
std::string fullPage(int n, const std::string& meta)
{
    std::string items;
    for (int i = 0; i < n; ++i)
        items += (i ? "," : "") + std::string(R"({"id":"x)") + std::to_string(i) + "\"}";
    return R"({"data":[)" + items + "]" + meta + "}";
}

// fetchAllServerIds returns an empty optional when it cannot tell that it has read the whole list.
// That differs from an empty set, which says that the server holds no records and lets local ones
// be removed.
TEST_P(ServerIdListTest, OnlyAListReadWholeRemovesAnything)
{
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')"_s);
    std::vector<ScriptedResponse> answers;
    for (const std::string& body : GetParam().pages)
        answers.push_back(ScriptedResponse::text(200, body, "application/json"));
    server.on("GET", "/api/inventory/products", answers);
    const auto ids = wait(service->fetchAllServerIds(u"/inventory/products"_s));
    EXPECT_EQ(ids.has_value(), GetParam().known);
    EXPECT_EQ(server.count("GET", "/api/inventory/products"), GetParam().requests);
    // The page size of 200 decides what counts as a full page, which is why the cases below use
    // fullPage(200, ...).
    for (const auto& r : server.requestsTo("GET", "/api/inventory/products"))
        EXPECT_EQ(r.param("limit"), u"200"_s);
}

// A page shorter than 200 ends the list by itself, as with BareList. A full page needs a page
// count to show whether more follows: without one, or with "two" in its place, the result is
// unknown after one request. With a count of 3, three full pages are read and a fourth is not
// asked for. The failure case is a 200 answer whose body is not JSON.
INSTANTIATE_TEST_SUITE_P(Lists, ServerIdListTest,
    ::testing::Values(ListCase{"EmptyFirstPage", {R"({"data":[]})"}, 1, true},
        ListCase{"BareList", {R"([{"id":1}])"}, 1, true},
        ListCase{"FullPageWithoutCountIsUnknown", {fullPage(200, "")}, 1, false},
        ListCase{"CountOfThreeReadsThree",
            {fullPage(200, R"(,"meta":{"totalPages":3})"), fullPage(200, R"(,"meta":{"totalPages":3})"),
                fullPage(200, R"(,"meta":{"totalPages":3})")},
            3, true},
        ListCase{"CountAsText", {fullPage(200, R"(,"meta":{"totalPages":"2"})"), fullPage(5, R"(,"meta":{"totalPages":"2"})")}, 2, true},
        // Qt keeps a whole real as an integer: 2.0 reads as the count 2.
        ListCase{"CountAsWholeReal", {fullPage(200, R"(,"meta":{"totalPages":2.0})")}, 2, true},
        // Records went while the pages were read: what was read is not the whole list.
        ListCase{"EmptyPageBeforeTheLastIsUnknown",
            {fullPage(200, R"(,"meta":{"totalPages":3})"), R"({"data":[],"meta":{"totalPages":3}})"}, 2, false},
        ListCase{"EmptyLastPageEndsTheList",
            {fullPage(200, R"(,"meta":{"totalPages":2})"), R"({"data":[],"meta":{"totalPages":2}})"}, 2, true},
        ListCase{"CountUnreadableIsMissing", {fullPage(200, R"(,"meta":{"totalPages":"two"})")}, 1, false},
        ListCase{"AnswerWithoutAListIsUnknown", {R"({"data":{"total":0}})"}, 1, false},
        ListCase{"FailureIsUnknown", {R"(oops)"}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Holds a route's answer until the test lets it go (at the latest when it goes), so
// that the test acts at the moment the request is on its way.
class HeldAnswer {
public:
    // Lets a waiting request go even when a failed ASSERT leaves the test early; otherwise it
    // would sit out its full waiting time.
    ~HeldAnswer() { release(); }
    // Holds the requests of `heldPage` (any page when empty), from the `heldFrom`-th
    // request of the route on.
    Handler route(ScriptedResponse answer, std::string heldPage = {}, int heldFrom = 1)
    {
        // Shared, so that copies of the handler count the same requests, and atomic, as the
        // handler need not run on the test's thread.
        auto seen = std::make_shared<std::atomic<int>>(0);
        // Captures the semaphore by shared pointer and not this object, so a handler still held by
        // the server stays usable after the HeldAnswer has gone.
        return [gate = m_gate, answer = std::move(answer), heldPage, heldFrom, seen](const RecordedRequest& r) {
            // The counter stands first in the condition so that requests for other pages are
            // counted too. The result of tryAcquire is ignored: after 20 seconds the answer goes
            // out anyway, and a test that never releases fails instead of hanging.
            if (++*seen >= heldFrom && (heldPage.empty() || r.param("page").toStdString() == heldPage))
                gate->tryAcquire(1, 20000);
            return answer;
        };
    }
    // May be called twice, by the test and then by the destructor; the exchange lets just the
    // first call through. It adds 1000 permits rather than one because each held request takes a
    // permit, and later requests must pass without waiting.
    void release()
    {
        if (!std::exchange(m_released, true))
            m_gate->release(1000);
    }

private:
    // Starts with no permits, so the first matching request blocks until release().
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    bool m_released = false;
};

// The service goes (a sign-in that opens another file deletes it) while a step of the
// removals is on its way: what follows that step is neither asked for nor written
// through the service that has gone, and a list not read whole removes nothing.
TEST_F(PullCompanionsTest, AServiceThatHasGoneAsksForNoFurtherPage)
{
    // Page 1 is held and its answer announces two pages, so a reading that went on after the
    // service was deleted would show up as a second request.
    HeldAnswer held;
    server.on("GET", "/api/inventory/products",
        held.route(ScriptedResponse::text(200, fullPage(200, R"(,"meta":{"totalPages":2})"), "application/json"), "1"));
    auto fetching = service->fetchAllServerIds(u"/inventory/products"_s);
    // The request must have reached the server before the service is deleted; otherwise the test
    // could pass without anything being under way.
    ASSERT_TRUE(spinUntil([&] { return server.count("GET", "/api/inventory/products") == 1; }));
    service.reset();
    held.release();
    // The result must still arrive after its service has gone, and as unknown: the 200 ids of page
    // 1 are not the whole list.
    const auto ids = wait(std::move(fetching));
    EXPECT_FALSE(ids.has_value()) << "half a list taken for the whole";
    EXPECT_EQ(server.count("GET", "/api/inventory/products"), 1) << "the next page was asked for through the service that has gone";
}

// Fixes the order of three things: the removal of customer payments is queued on the database
// worker, the service is deleted, then the worker is let go. The removal already queued still
// completes, but the supplier payments, which come from the same list, are left alone.
TEST_F(PullCompanionsTest, AServiceThatHasGoneRemovesFromNoFurtherTable)
{
    exec(u"INSERT INTO customer_payments (remote_id, payment_no, customer_id, amount) VALUES ('cp-gone', 'CP1', 1, 10)"_s);
    exec(u"INSERT INTO supplier_payments (remote_id, payment_no, supplier_id, amount) VALUES ('sp-gone', 'SP1', 1, 10)"_s);
    HeldAnswer held;
    // The list is read twice (no payment is asked for by its id): the second reading,
    // which confirms both payments gone, is held.
    server.on("GET", "/api/accounting/payments",
        held.route(ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}), {}, 2));
    auto reconciling = service->reconcileServerDeletions();
    ASSERT_TRUE(spinUntil([&] { return server.count("GET", "/api/accounting/payments") == 2; }));
    // The answer's first removal (the customers' payments) waits behind the gate; the
    // service goes before it runs.
    WorkerGate gate(db.get());
    // The gate's own job must have left the queue first. Otherwise the later wait for
    // workWaiting() could be satisfied by the gate itself, before the removal was queued.
    ASSERT_TRUE(spinUntil([&] { return !db->workWaiting(); })) << "the gate holds the worker";
    held.release();
    ASSERT_TRUE(spinUntil([&] { return db->workWaiting(); })) << "the removal waits behind it";
    // Deleted between the queueing of the first removal and its execution, the narrow moment this
    // test is about.
    service.reset();
    gate.open();
    wait(std::move(reconciling));
    EXPECT_EQ(rowsOf(u"customer_payments"_s), 0) << "the removal under way when the service went";
    EXPECT_EQ(rowsOf(u"supplier_payments"_s), 1) << "removed through the service that has gone";
    // Contacts follow payments in the run, so a request for them would mean that the loop over the
    // kinds had gone on.
    EXPECT_EQ(server.count("GET", "/api/accounting/contacts"), 0);
}

// A refused list says nothing about its records, so the customer stays, while the product is still
// removed and makes up the returned 1. Offline, the run returns 0 before it sends anything,
// although the customer is still a candidate.
TEST_F(PullCompanionsTest, AFailedListRemovesNothingAndTheOtherKindsStillRun)
{
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')"_s);
    exec(u"INSERT INTO customers (remote_id, name) VALUES ('c-gone', 'Gone')"_s);
    server.on("GET", "/api/accounting/contacts", ScriptedResponse::json(403, QJsonObject{{u"message"_s, u"no"_s}}));
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 1);
    EXPECT_EQ(rowsOf(u"customers"_s), 1);
    EXPECT_EQ(rowsOf(u"products"_s), 0);
    platform->connectivity->setOnline(false);
    // Forgets the requests of the first run, so that the emptiness check below speaks of the
    // offline run alone.
    server.clearRequests();
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 0);
    EXPECT_TRUE(server.requests().empty());
}

// A list read while the server deletes: a record deleted on page 1 after page 1 was
// read moves the first record of page 2 onto page 1, and no page read holds it.
struct ShiftCase {
    const char* name;
    // Given without the "/api" prefix, which the test adds when it counts requests.
    const char* listPath;
    const char* serverTable;
    // Differs from the server's name for payments and contacts: their local rows live in
    // customer_payments and customers.
    const char* localTable;
    const char* insert; // the local rows, one per server id in "ids"
    bool readsById; // the missing record is asked for by its id; else the list is read again
};
class ListShiftTest : public PullCompanionsTest, public ::testing::WithParamInterface<ShiftCase> { };

// The server holds r-1 to r-201, the local table these and r-gone. After page 1 has given r-1 to
// r-200, r-1 is deleted and r-201 moves up to place 200, so page 2 no longer shows it. Both r-201
// and r-gone are then missing from what was read, and the confirmation must tell them apart.
TEST_P(ListShiftTest, ARowGoesOnlyOnceTheServerHasLetItGo)
{
    const ShiftCase& k = GetParam();
    const QString local = QString::fromUtf8(k.localTable);
    // The common start of the insert: it produces the 202 ids in "ids", and the case's own
    // statement, appended to it, selects from there into its table.
    exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 201), "
         u"ids(r) AS (SELECT 'r-' || i FROM n UNION ALL SELECT 'r-gone') "_s
        + QString::fromUtf8(k.insert));
    for (int i = 1; i <= 201; ++i)
        standIn.putRow(k.serverTable, "r-" + std::to_string(i), QJsonObject{{u"name"_s, u"x"_s}});
    standIn.removeAfterListPage(k.listPath, 1, k.serverTable, "r-1");
    const std::string list = std::string("/api") + k.listPath;
    const auto has = [&](const char* id) {
        return count(u"SELECT COUNT(*) FROM "_s + local + u" WHERE remote_id = ?"_s, {QString::fromUtf8(id)});
    };

    EXPECT_EQ(wait(service->reconcileServerDeletions()), 1);
    EXPECT_EQ(has("r-gone"), 0) << "a record the server does not hold stays";
    EXPECT_EQ(has("r-201"), 1) << "the record that moved up a page was taken for deleted";
    // 202 rows less r-gone. The row r-1 is still among them, because page 1 listed it before it
    // was deleted.
    EXPECT_EQ(rowsOf(local), 201);
    if (k.readsById) {
        // Both missing records are asked for, once each, and the list itself is not read again
        // beyond its two pages.
        EXPECT_EQ(server.count("GET", list + "/r-201"), 1);
        EXPECT_EQ(server.count("GET", list + "/r-gone"), 1);
        EXPECT_EQ(server.count("GET", list), 2);
    } else {
        // By now the server holds exactly 200 records, so the second reading fits on one page and
        // makes one further request.
        EXPECT_EQ(server.count("GET", list), 3) << "two pages, then the second reading";
    }

    // The record deleted meanwhile was on the page read; the next run removes it.
    server.clearRequests();
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 1);
    EXPECT_EQ(has("r-1"), 0);
    EXPECT_EQ(rowsOf(local), 200);
}

// Invoices and products are confirmed by asking for the record's own path, payments and contacts
// by reading the list again; the request counts above depend on that choice.
INSTANTIATE_TEST_SUITE_P(Lists, ListShiftTest,
    ::testing::Values(ShiftCase{"Invoices", "/accounting/invoices", "invoices", "invoices",
                          "INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) SELECT r, 'I' || r, 0, 0 FROM ids",
                          true},
        ShiftCase{"Payments", "/accounting/payments", "payments", "customer_payments",
            "INSERT INTO customer_payments (remote_id, payment_no, customer_id, amount) SELECT r, 'CP' || r, 1, 10 FROM ids",
            false},
        ShiftCase{"Contacts", "/accounting/contacts", "contacts", "customers",
            "INSERT INTO customers (remote_id, name) SELECT r, 'C' || r FROM ids", false},
        ShiftCase{"Products", "/inventory/products", "products", "products",
            "INSERT INTO products (remote_id, name) SELECT r, 'P' || r FROM ids", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Page 2 of 3 is empty, so the reading stops there and the list counts as unknown. The
// confirmation never starts, which the missing request for p-gone shows.
TEST_F(PullCompanionsTest, AnEmptyPageBeforeTheLastRemovesNothing)
{
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')"_s);
    server.on("GET", "/api/inventory/products",
        std::vector<ScriptedResponse>{ScriptedResponse::text(200, fullPage(200, R"(,"meta":{"totalPages":3})"), "application/json"),
            ScriptedResponse::text(200, R"({"data":[],"meta":{"totalPages":3}})", "application/json")});
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 0);
    EXPECT_EQ(rowsOf(u"products"_s), 1);
    EXPECT_EQ(server.count("GET", "/api/inventory/products"), 2) << "the reading went on past the empty page";
    EXPECT_EQ(server.count("GET", "/api/inventory/products/p-gone"), 0);
}

// The confirmation fails: the row stays for the next run, which confirms it.
struct ConfirmFault {
    const char* name;
    const char* localInsert;
    const char* localTable;
    // Written without "/api", the form in which the fault plan receives its paths.
    const char* faultedPath; // the request that fails
    // Counted from 1 among the requests for that path. SecondReadingFails uses 2, so the first
    // reading of the list succeeds and just its confirmation fails.
    int faultedFrom; // the first of its requests that fails
    SyncStandIn::FaultDecision decision;
};
class FailedConfirmationTest : public PullCompanionsTest, public ::testing::WithParamInterface<ConfirmFault> { };

// Runs twice on the same data. The first run meets the fault and must remove nothing; with the
// fault lifted, the second must find the row again and remove it, so a failed confirmation leaves
// nothing behind that blocks a later one.
TEST_P(FailedConfirmationTest, KeepsTheRow)
{
    const ConfirmFault& k = GetParam();
    exec(QString::fromUtf8(k.localInsert));
    // A product the server lists, which shows its by-id route served.
    standIn.putRow("products", "held", QJsonObject{{u"name"_s, u"Held"_s}});
    // Held by shared pointer because the plan is stored as a copy and its call operator cannot
    // change a captured int.
    auto seen = std::make_shared<int>(0);
    standIn.setFaultPlan([k, seen](const RecordedRequest& r, const std::string& path) {
        // The count comes last in the condition, so it grows for the faulted path alone.
        if (r.method == "GET" && path == k.faultedPath && ++*seen >= k.faultedFrom)
            return k.decision;
        return SyncStandIn::FaultDecision{};
    });
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 0);
    EXPECT_EQ(rowsOf(QString::fromUtf8(k.localTable)), 1);
    standIn.setFaultPlan({});
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 1);
    EXPECT_EQ(rowsOf(QString::fromUtf8(k.localTable)), 0);
}

using Decision = SyncStandIn::FaultDecision;
const char* const goneProduct = "INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')";
const char* const goneContact = "INSERT INTO customers (remote_id, name) VALUES ('c-gone', 'Gone')";
// None of these faults is a "not found": an error status, a refusal and a dropped connection all
// leave open whether the record exists. For contacts, which are not asked for by id, the second
// reading of the list is what fails.
INSTANTIATE_TEST_SUITE_P(Faults, FailedConfirmationTest,
    ::testing::Values(ConfirmFault{"ServerError", goneProduct, "products", "/inventory/products/p-gone", 1,
                          Decision{Decision::Kind::Status, 500, QJsonObject{}, 0}},
        ConfirmFault{"NotPermitted", goneProduct, "products", "/inventory/products/p-gone", 1,
            Decision{Decision::Kind::Status, 403, QJsonObject{{u"message"_s, u"no"_s}}, 0}},
        ConfirmFault{"ConnectionDropped", goneProduct, "products", "/inventory/products/p-gone", 1,
            Decision{Decision::Kind::DropBefore, 0, {}, 0}},
        ConfirmFault{"SecondReadingFails", goneContact, "customers", "/accounting/contacts", 2,
            Decision{Decision::Kind::Status, 503, QJsonObject{}, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Listed records whose own paths keep failing do not keep a list's removals back for
// good: the next probes are tried in the same run, and a run whose probes all failed
// hands the first probe's place on to the records after them.
TEST_F(PullCompanionsTest, ListedRecordsThatKeepFailingByIdHoldNoRemovalBackForGood)
{
    struct Case {
        int failing; // of held-5, held-4, ... (greatest first), whose own paths answer 500
        int runs; // the run that removes the record really gone
    };
    // With one failing record, the probe of held-5 fails and another listed record answers in the
    // same run, so z-gone goes at once. With three failing, held-5, held-4 and held-3 use up the
    // first run; the second starts further on, reaches a record that answers, and removes z-gone.
    for (const Case k : {Case{1, 1}, Case{3, 2}}) {
        SCOPED_TRACE(k.failing);
        exec(u"INSERT INTO products (remote_id, name) VALUES ('z-gone', 'Gone')"_s);
        for (int i = 1; i <= 5; ++i)
            standIn.putRow("products", "held-" + std::to_string(i), QJsonObject{{u"name"_s, u"Held"_s}});
        const int failing = k.failing;
        standIn.setFaultPlan([failing](const RecordedRequest& r, const std::string& path) {
            // Counts down from 5: for failing = 3 it covers held-5, held-4 and held-3.
            for (int i = 5; i > 5 - failing; --i)
                if (r.method == "GET" && path == "/inventory/products/held-" + std::to_string(i))
                    return SyncStandIn::FaultDecision{SyncStandIn::FaultDecision::Kind::Status, 500, QJsonObject{}, 0};
            return SyncStandIn::FaultDecision{};
        });
        // Runs before the expected one must remove nothing, as no probe has yet shown that the
        // by-id route is served.
        for (int run = 1; run < k.runs; ++run) {
            EXPECT_EQ(wait(service->reconcileServerDeletions()), 0) << "run " << run;
            EXPECT_EQ(rowsOf(u"products"_s), 1);
        }
        EXPECT_EQ(wait(service->reconcileServerDeletions()), 1) << "run " << k.runs;
        EXPECT_EQ(rowsOf(u"products"_s), 0);
        standIn.setFaultPlan({});
        // Both cases share one fixture, so the listed records are taken away again; z-gone needs
        // no such step, as the last run has removed it.
        for (int i = 1; i <= 5; ++i)
            standIn.removeRow("products", "held-" + std::to_string(i));
    }
}

// A run asks for at most 50 missing records by id. Of 60, the first run confirms and removes 50
// and the second the other 10, so a large deletion is spread out and not lost.
TEST_F(PullCompanionsTest, AMassDeletionIsConfirmedFiftyRecordsARun)
{
    exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
         u"INSERT INTO products (remote_id, name) SELECT 'p-' || i, 'P' FROM n"_s);
    // The list must hold something: a listed record is what shows that a 404 from the by-id route
    // can be believed.
    standIn.putRow("products", "held", QJsonObject{{u"name"_s, u"Held"_s}});
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 50);
    EXPECT_EQ(rowsOf(u"products"_s), 10);
    int asked = 0;
    // Matches on the prefix "p-", so the request for the listed record is left out. That request
    // comes on top of the 50.
    for (const auto& r : server.requests())
        asked += r.method == "GET" && r.path.rfind("/api/inventory/products/p-", 0) == 0;
    EXPECT_EQ(asked, 50);
    EXPECT_EQ(server.count("GET", "/api/inventory/products/held"), 1) << "the listed record asked first";
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 10);
    EXPECT_EQ(rowsOf(u"products"_s), 0);
}

// Records missing from the list that keep their turn (given by id though listed nowhere,
// failing, or ids never asked for) come before the one really gone: it is still asked
// for within a few runs, and the others stay.
struct TurnCase {
    const char* name;
    int stubborn; // local products "a-1"…, missing from the list
    int status; // what their own paths keep answering
    bool refusedToo; // also "." and "..", which no path can carry
    // An exact figure, not an upper limit: the test also checks that z-gone is still there after
    // the earlier runs.
    int runs; // the runs by which "z-gone" is removed
};
class ConfirmationTurnTest : public PullCompanionsTest, public ::testing::WithParamInterface<TurnCase> { };

// The stubborn records are inserted before z-gone and never go away, so a run that always began
// with the same 50 would never reach it. The turn has to move on between runs, whether the answer
// was a record, a refusal or an error.
TEST_P(ConfirmationTurnTest, ARecordReallyGoneIsAskedForWithinAFewRuns)
{
    const TurnCase& k = GetParam();
    exec(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         u"INSERT INTO products (remote_id, name) SELECT 'a-' || i, 'A' FROM n"_s,
        {k.stubborn});
    if (k.refusedToo)
        exec(u"INSERT INTO products (remote_id, name) VALUES ('.', 'Dot'), ('..', 'Dots')"_s);
    exec(u"INSERT INTO products (remote_id, name) VALUES ('z-gone', 'Gone')"_s);
    standIn.putRow("products", "held", QJsonObject{{u"name"_s, u"Held"_s}});
    const int status = k.status;
    // Answers for the paths of the a- records alone; "held" and z-gone get the usual answers. The
    // body looks like a record, so with status 200 the server appears to hold something its list
    // leaves out.
    standIn.setFaultPlan([status](const RecordedRequest& r, const std::string& path) {
        if (r.method == "GET" && path.rfind("/inventory/products/a-", 0) == 0)
            return SyncStandIn::FaultDecision{SyncStandIn::FaultDecision::Kind::Status, status,
                QJsonObject{{u"data"_s, QJsonObject{{u"name"_s, u"A"_s}}}}, 0};
        return SyncStandIn::FaultDecision{};
    });
    const auto has = [&](const char* id) {
        return count(u"SELECT COUNT(*) FROM products WHERE remote_id = ?"_s, {QString::fromUtf8(id)});
    };
    std::map<std::string, int> askedTimes;
    for (int run = 1; run <= k.runs; ++run) {
        server.clearRequests();
        wait(service->reconcileServerDeletions());
        int asked = 0;
        // The trailing slash keeps requests for the list itself out of the count, and the probe of
        // "held" is excluded because it does not use up one of the 50 turns.
        for (const auto& r : server.requests())
            if (r.method == "GET" && r.path.rfind("/api/inventory/products/", 0) == 0
                && r.path != "/api/inventory/products/held") {
                ++asked;
                ++askedTimes[r.path];
            }
        EXPECT_LE(asked, 50) << "run " << run;
        // Checks the exact run: still there before run k.runs, gone after it.
        EXPECT_EQ(has("z-gone"), run < k.runs ? 1 : 0) << "run " << run;
    }
    EXPECT_EQ(rowsOf(u"products"_s), k.stubborn + (k.refusedToo ? 2 : 0)) << "a record still answering was removed";
    // Would catch a request for "." or "..", whose path would turn into that of something else
    // once its dots were resolved.
    for (const auto& [path, times] : askedTimes)
        EXPECT_TRUE(path.rfind("/api/inventory/products/a-", 0) == 0 || path == "/api/inventory/products/z-gone")
            << path << " asked";
    // Reading a path that was never asked for gives 0, as operator[] inserts an empty count.
    for (int i = 1; i <= k.stubborn; ++i)
        EXPECT_GE(askedTimes["/api/inventory/products/a-" + std::to_string(i)], 1) << "a-" << i << " never had its turn";
}

// The run counts follow from 50 turns a run. With 60 stubborn records, run 1 asks for 50 and run 2
// has room for the other 10 and z-gone. With 120, runs 1 and 2 take 100 and run 3 the last 20 and
// z-gone. With 49, z-gone is the fiftieth and goes in run 1; if "." and ".." took turns as well,
// there would be 52 candidates and it might have to wait.
INSTANTIATE_TEST_SUITE_P(Turns, ConfirmationTurnTest,
    ::testing::Values(TurnCase{"GivenByIdThoughNotListed", 60, 200, false, 2},
        TurnCase{"KeepFailing", 60, 500, false, 2}, TurnCase{"NotPermitted", 120, 403, false, 3},
        TurnCase{"IdsNoPathCarriesTakeNoTurn", 49, 500, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The lists are served but a record's own path is not (an older server, a gateway): a
// 404 there says nothing about the record, so nothing is removed by it.
TEST_F(PullCompanionsTest, ANotFoundFromARouteNotServedRemovesNothing)
{
    // For both kinds one row is really gone and one is still listed; the listed one serves as the
    // probe and must survive both runs.
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone'), ('held', 'Held')"_s);
    exec(u"INSERT INTO invoices (remote_id, invoice_number, sub_total, grand_total) VALUES ('i-gone', 'I1', 0, 0), ('i-held', 'I2', 0, 0)"_s);
    standIn.putRow("products", "held", QJsonObject{{u"name"_s, u"Held"_s}});
    standIn.putRow("invoices", "i-held", QJsonObject{{u"invoice_number"_s, u"I2"_s}});
    standIn.setServesRecordsById(false);
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 0);
    EXPECT_EQ(rowsOf(u"products"_s), 2);
    EXPECT_EQ(rowsOf(u"invoices"_s), 2);
    EXPECT_EQ(server.count("GET", "/api/inventory/products/held"), 1);
    EXPECT_EQ(server.count("GET", "/api/accounting/invoices/i-held"), 1);
    // The listed record is asked for first. Its 404 contradicts the list, so a 404 for p-gone
    // would prove nothing and is not even fetched.
    EXPECT_EQ(server.count("GET", "/api/inventory/products/p-gone"), 0) << "asked after the route showed it is not served";
    EXPECT_EQ(server.count("GET", "/api/accounting/invoices/i-gone"), 0);

    // Served again: the records really gone go.
    standIn.setServesRecordsById(true);
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id = 'held'"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM invoices WHERE remote_id = 'i-held'"_s), 1);
    // Together with the two checks before it, this shows that the listed product and the listed
    // invoice are the rows left.
    EXPECT_EQ(rowsOf(u"products"_s) + rowsOf(u"invoices"_s), 2);
}

// A list that holds nothing has no record to show its by-id route served; nothing can
// slip between its pages either, and a second reading that holds nothing confirms it.
TEST_F(PullCompanionsTest, AnEmptyListIsReadAgainInsteadOfAskedById)
{
    exec(u"INSERT INTO products (remote_id, name) VALUES ('p-gone', 'Gone')"_s);
    // With the by-id route switched off, a confirmation that still relied on it would leave the
    // product in place.
    standIn.setServesRecordsById(false);
    EXPECT_EQ(wait(service->reconcileServerDeletions()), 1);
    EXPECT_EQ(rowsOf(u"products"_s), 0);
    // The first reading and the one that confirms it; both come back empty.
    EXPECT_EQ(server.count("GET", "/api/inventory/products"), 2);
    EXPECT_EQ(server.count("GET", "/api/inventory/products/p-gone"), 0);
}

// --- the pull as a whole ---

TEST_F(PullCompanionsTest, APullRunsTheLogThenStockThenSettingsThenTheRemovals)
{
    // The same record feeds two steps: the log brings it in, which gives the count of 1, and the
    // product list read at the end still holds it, so the removals leave it alone.
    standIn.putRow("products", "p1", product(u"Rice"_s, 8));
    standIn.setSettings(obj(R"({"name":"From server"})"));
    const SyncResult r = pull();
    EXPECT_EQ(r, (SyncResult{1, 0, std::nullopt}));
    // Neighbouring requests for the same path are folded into one, so the comparison is about the
    // order of the steps and not about how many pages or repeats a step needs.
    std::vector<std::string> order;
    for (const auto& q : server.requests())
        if (q.method == "GET" && (order.empty() || order.back() != q.path))
            order.push_back(q.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/api/sync/pull", "/api/inventory/products/stock-levels", "/api/settings",
                         "/api/accounting/invoices", "/api/accounting/payments", "/api/accounting/contacts",
                         "/api/inventory/products"}));
    EXPECT_EQ(scalar(u"SELECT company_name FROM app_settings"_s).toString(), u"From server"_s);
}

// The removals come last and their failures stay out of the result, so a 500 from the invoice list
// gives no message. A 503 from the settings ends the pull with the reason in its message.
TEST_F(PullCompanionsTest, AFailingStepStopsThePullButAFailingRemovalDoesNot)
{
    server.on("GET", "/api/accounting/invoices", ScriptedResponse::json(500, QJsonObject{}));
    EXPECT_EQ(pull().message, std::nullopt);
    server.on("GET", "/api/settings", ScriptedResponse::json(503, QJsonObject{}));
    // The invoice route still fails here, but the settings come earlier in the pull, so the
    // message speaks of the 503.
    const SyncResult r = pull();
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.message, Localization::instance().t(u"auto.sync"_s) + u": "_s
            + Localization::instance().t(u"auto.server_temporarily_down_503"_s));
    platform->connectivity->setOnline(false);
    EXPECT_EQ(pull(), SyncService::offlineResult());
}

struct ErrorCase {
    const char* name;
    // A function and not a ready exception, so that the exception is made when the test runs and
    // not while the parameters are being built.
    std::function<std::exception_ptr()> error;
    const char* key; // translated; or the literal text when it starts with '='
};
class FormatErrorTest : public ::testing::TestWithParam<ErrorCase> { };

// Builds the error for an HTTP answer with the given status. The text "HTTP 403" and the status in
// the response are both filled in, so the test can tell which of the two formatError used.
std::exception_ptr answered(int status)
{
    ApiResponse r;
    r.status = status;
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, QStringLiteral("HTTP %1").arg(status), r));
}

// Keys are translated through the same Localization instance, so the test holds in whatever
// language is loaded; a leading '=' is cut off and the rest compared as it stands.
TEST_P(FormatErrorTest, GivesTheReasonOfAFailedPull)
{
    const QString k = QString::fromUtf8(GetParam().key);
    const QString expected = k.startsWith(u'=') ? k.mid(1) : Localization::instance().t(k);
    EXPECT_EQ(SyncService::formatError(GetParam().error()), expected);
}

// Statuses with their own translation win over the error's text, while 403 has none here and falls
// back to "HTTP 403". A timeout that carries text becomes the timeout message, one with empty text
// the general network message. An exception of another type gives its own what().
INSTANTIATE_TEST_SUITE_P(Errors, FormatErrorTest,
    ::testing::Values(ErrorCase{"Status503", [] { return answered(503); }, "auto.server_temporarily_down_503"},
        ErrorCase{"Status500", [] { return answered(500); }, "auto.server_error_500"},
        ErrorCase{"Status404", [] { return answered(404); }, "auto.not_found_on_server_404"},
        ErrorCase{"Status401", [] { return answered(401); }, "auto.unauthorized_access_401"},
        ErrorCase{"Status403IsTheClientsOwnText", [] { return answered(403); }, "=HTTP 403"},
        ErrorCase{"ReceiveTimeout",
            [] { return std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"request timed out"_s)); },
            "auto.connection_timeout"},
        ErrorCase{"SendTimeoutWithoutText",
            [] { return std::make_exception_ptr(ApiError(ApiError::Kind::SendTimeout, QString())); }, "auto.network_error"},
        ErrorCase{"Other", [] { return std::make_exception_ptr(std::runtime_error("disk full")); }, "=disk full"}),
    [](const auto& info) { return std::string(info.param.name); });

// Payments the server records with a sale name the invoice and no contact: each takes
// its invoice's customer, a walk-in sale's is applied with nothing to keep (its invoice
// holds the paid amount), and one whose invoice has not arrived waits for it.
TEST_F(PullCompanionsTest, APaymentNamingOnlyItsInvoiceTakesTheInvoicesCustomer)
{
    // Three payments name an invoice and no contact: inv-c has a customer, inv-w has no contactId,
    // and inv-later is not on the server yet.
    standIn.putRow("contacts", "c-1", {{u"name"_s, u"Rahim"_s}, {u"contactType"_s, u"customer"_s}});
    standIn.putRow("invoices", "inv-c", {{u"invoiceNumber"_s, u"INV-Q1"_s}, {u"contactId"_s, u"c-1"_s},
                                            {u"totalAmount"_s, 300}, {u"paidAmount"_s, 300}, {u"status"_s, u"paid"_s}});
    standIn.putRow("invoices", "inv-w", {{u"invoiceNumber"_s, u"POS-1"_s}, {u"totalAmount"_s, 50},
                                            {u"paidAmount"_s, 50}, {u"status"_s, u"paid"_s}});
    standIn.putRow("payments", "pay-c", {{u"invoiceId"_s, u"inv-c"_s}, {u"paymentNumber"_s, u"PAY-Q1"_s},
                                            {u"amount"_s, 300}, {u"paymentMethod"_s, u"bkash"_s}, {u"status"_s, u"posted"_s}});
    standIn.putRow("payments", "pay-w", {{u"invoiceId"_s, u"inv-w"_s}, {u"amount"_s, 50}, {u"status"_s, u"posted"_s}});
    standIn.putRow("payments", "pay-later", {{u"invoiceId"_s, u"inv-later"_s}, {u"amount"_s, 70}});
    const SyncResult first = pull();
    EXPECT_EQ(first.parked, 1); // the payment whose invoice is not here yet
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM customer_payments c JOIN customers k ON k.id = c.customer_id "
                    "WHERE c.remote_id = 'pay-c' AND k.remote_id = 'c-1' AND c.amount = 300 AND c.payment_method = 'bkash'"_s),
        1);
    // The walk-in payment leaves no row and is not parked either: the single parked record is
    // pay-later.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM customer_payments WHERE remote_id IN ('pay-w', 'pay-later')"_s), 0);

    // Nothing about the payment changes before the second pull; the arrival of its invoice is
    // enough for the parked record to be applied.
    standIn.putRow("invoices", "inv-later", {{u"invoiceNumber"_s, u"INV-Q2"_s}, {u"contactId"_s, u"c-1"_s},
                                                {u"totalAmount"_s, 70}, {u"paidAmount"_s, 70}});
    const SyncResult second = pull();
    EXPECT_EQ(second.parked, 0);
    EXPECT_TRUE(parked().empty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM customer_payments WHERE remote_id = 'pay-later' AND amount = 70"_s), 1);
    // The two are pay-c and pay-later, so the second pull neither doubled the first payment nor
    // added the walk-in one.
    EXPECT_EQ(rowsOf(u"customer_payments"_s), 2);
}

} // namespace
} // namespace brovan::test
