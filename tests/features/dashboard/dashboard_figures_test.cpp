#include "dashboard_test_env.h"
#include "core/utils/business_day.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/dashboard/providers/dashboard_controller.h"
#include "features/dashboard/providers/dashboard_feed.h"
#include "core/sync/apply/change_applier_registry.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "core/sync/status/sync_client_state_dao.h"
#include "core/sync/status/sync_controller.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/sync/sync_provider.h"
#include "platform/platform.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace dashboard_figures_test {

using test::DashboardTest;
using test::ScriptedResponse;
using test::wait;

// Noon of 15 March 2026, local time (the tests run in Asia/Dhaka).
const QDateTime kNoon(QDate(2026, 3, 15), QTime(12, 0), BusinessDay::zone());
qint64 at(int day, int h, int m = 0, int s = 0) { return QDateTime(QDate(2026, 3, day), QTime(h, m, s), BusinessDay::zone()).toSecsSinceEpoch(); }

class DashboardFiguresTest : public DashboardTest {
protected:
    DashboardStats stats(const QDateTime& now = kNoon)
    {
        return wait(database->run([now](DbConnection& c) { return computeDashboardStats(c, now); }));
    }
};

TEST_F(DashboardFiguresTest, AnEmptyFileGivesZeroEverywhere)
{
    const DashboardStats s = stats();
    EXPECT_EQ(s.customerCount, 0);
    EXPECT_EQ(s.supplierCount, 0);
    EXPECT_EQ(s.productCount, 0);
    EXPECT_EQ(s.lowStockCount, 0);
    EXPECT_DOUBLE_EQ(s.todaySales + s.monthSales + s.todayPurchases + s.monthPurchases, 0.0);
    EXPECT_DOUBLE_EQ(s.receivable + s.payable + s.stockValue, 0.0);
}

TEST_F(DashboardFiguresTest, StatusLettersDecideWhatCounts)
{
    const qint64 c = contact(u"Karim"_s);
    struct Case {
        const char* status;
        bool counts;
    };
    const Case cases[] = {{"Draft", false}, {"draft", false}, {"VOIDED", false}, {"voided", false}, {"Pending", true},
        {"paid", true}};
    double expected = 0;
    for (const Case& k : cases) {
        invoice(c, 100, at(15, 10), QString::fromLatin1(k.status));
        if (k.counts)
            expected += 100;
    }
    const DashboardStats s = stats();
    EXPECT_DOUBLE_EQ(s.todaySales, expected);
    EXPECT_DOUBLE_EQ(s.monthSales, expected);
    EXPECT_DOUBLE_EQ(s.receivable, expected) << "drafts and voided invoices owe nothing";

    // Goods received notes compare exactly: 'Complete' is not 'complete'.
    const qint64 sup = contact(u"Rahman Traders"_s, u"supplier"_s);
    run(u"INSERT INTO goods_received_notes (grn_no, supplier_id, status, total_amount) VALUES"
        " ('G1', ?, 'Complete', 70), ('G2', ?, 'complete', 30), ('G3', ?, 'received', 5)"_s,
        {sup, sup, sup});
    EXPECT_DOUBLE_EQ(stats().payable, 35.0);
}

// A purchase return is the server's document: its row comes with the pull, and the
// payable and the supplier's due fall by what it took back (sent as a negative total).
TEST_F(DashboardFiguresTest, APulledPurchaseReturnLowersThePayableAndTheSuppliersDue)
{
    const qint64 sup = contact(u"Rahman Traders"_s, u"supplier"_s);
    run(u"UPDATE customers SET remote_id = 'sup-r' WHERE id = ?"_s, {sup});
    run(u"INSERT INTO goods_received_notes (grn_no, supplier_id, status, total_amount, remote_id) VALUES ('G1', ?, 'received', 500, 'grn-r')"_s,
        {sup});
    const auto dueHere = [&] {
        return wait(database->run([sup](DbConnection& c) { return PartyDuesProvider::readLocalDues(c).suppliers.value(sup); }));
    };
    EXPECT_DOUBLE_EQ(stats().payable, 500.0);
    const QJsonObject change{{u"table"_s, u"purchase_returns"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, u"pr-1"_s},
        {u"row"_s, QJsonObject{{u"id"_s, u"pr-1"_s}, {u"grn_number"_s, u"PR-1"_s}, {u"contact_id"_s, u"sup-r"_s},
                       {u"original_grn_id"_s, u"grn-r"_s}, {u"received_date"_s, u"2026-03-14T10:00:00Z"_s},
                       {u"total_amount"_s, -120}}}};
    wait(applyChange(*database, coreChangeAppliers(), change));
    EXPECT_DOUBLE_EQ(stats().payable, 380.0);
    EXPECT_DOUBLE_EQ(dueHere(), 380.0);
    wait(applyChange(*database, coreChangeAppliers(), change)); // the same row again is the same return
    EXPECT_DOUBLE_EQ(stats().payable, 380.0);
    EXPECT_DOUBLE_EQ(dueHere(), 380.0);
}

TEST_F(DashboardFiguresTest, ForeignRowsCountAtTheirOwnRate)
{
    const qint64 c = contact(u"Export House"_s);
    struct Case {
        QVariant currency;
        QVariant rate;
        double taka;
    };
    const Case cases[] = {{u"USD"_s, 110.0, 11000}, {u"USD"_s, 0.0, 100}, {u"USD"_s, QVariant(), 100},
        {u"bdt"_s, 110.0, 100}, {QVariant(), 110.0, 100}, {u" BDT "_s, 50.0, 100}};
    for (const Case& k : cases) {
        run(u"DELETE FROM invoices"_s);
        invoice(c, 100, at(15, 9), u"Pending"_s, 0, {}, k.currency, k.rate);
        const DashboardStats s = stats();
        EXPECT_DOUBLE_EQ(s.todaySales, k.taka) << k.currency.toString().toStdString() << " " << k.rate.toDouble();
        EXPECT_DOUBLE_EQ(s.receivable, k.taka);
    }
}

TEST_F(DashboardFiguresTest, PaidAmountsCountOnlyWhileTheServerDoesNotKnowTheInvoice)
{
    const qint64 c = contact(u"Karim"_s);
    const qint64 inv = invoice(c, 1000, at(10, 10), u"Pending"_s, 400);
    EXPECT_DOUBLE_EQ(stats().receivable, 600.0);
    run(u"UPDATE invoices SET remote_id = 'srv-1' WHERE id = ?"_s, {inv});
    EXPECT_DOUBLE_EQ(stats().receivable, 1000.0) << "a known invoice's paid amount is its payment rows";
    run(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status) VALUES"
        " ('P1', ?, 400, 'confirmed'), ('P2', ?, 50, 'pending')"_s,
        {c, c});
    EXPECT_DOUBLE_EQ(stats().receivable, 600.0) << "only confirmed payment rows reduce the due";
    // An advance lowers the total.
    contact(u"Advance"_s, u"customer"_s, -250);
    EXPECT_DOUBLE_EQ(stats().receivable, 350.0);
}

TEST_F(DashboardFiguresTest, BothContactsOweBothWaysButAreCountedNowhere)
{
    const qint64 both = contact(u"Both Ways"_s, u"both"_s, 10);
    contact(u"Customer"_s, u"customer"_s);
    contact(u"Supplier"_s, u"supplier"_s);
    invoice(both, 100, at(15, 8));
    run(u"INSERT INTO purchases (supplier_id, purchase_no, grand_total, paid_amount, status, date) VALUES (?, 'PU1', 300, 100, 'completed', ?)"_s,
        {both, at(15, 8)});
    run(u"INSERT INTO supplier_payments (payment_no, supplier_id, amount, status) VALUES ('SP1', ?, 20, 'confirmed')"_s, {both});
    const DashboardStats s = stats();
    EXPECT_EQ(s.customerCount, 1);
    EXPECT_EQ(s.supplierCount, 1);
    EXPECT_DOUBLE_EQ(s.receivable, 110.0);
    EXPECT_DOUBLE_EQ(s.payable, 10 + 300 - 100 - 20);
    EXPECT_DOUBLE_EQ(s.todayPurchases, 300.0);
}

TEST_F(DashboardFiguresTest, TheDayEndsAtMidnightAndTheMonthOnItsFirst)
{
    const qint64 c = contact(u"Karim"_s);
    invoice(c, 1, at(15, 0, 0, 0));
    invoice(c, 10, at(15, 23, 59, 59));
    invoice(c, 100, QDateTime(QDate(2026, 3, 16), QTime(0, 0), BusinessDay::zone()).toSecsSinceEpoch());
    invoice(c, 1000, QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59), BusinessDay::zone()).toSecsSinceEpoch());
    invoice(c, 10000, QDateTime(QDate(2026, 4, 1), QTime(0, 0), BusinessDay::zone()).toSecsSinceEpoch());
    invoice(c, 100000, QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59), BusinessDay::zone()).toSecsSinceEpoch());
    const DashboardStats s = stats();
    EXPECT_DOUBLE_EQ(s.todaySales, 11.0);
    EXPECT_DOUBLE_EQ(s.monthSales, 1111.0);
    // On the first of a month, today's sales are the whole month's.
    const DashboardStats first = stats(QDateTime(QDate(2026, 4, 1), QTime(9, 0), BusinessDay::zone()));
    EXPECT_DOUBLE_EQ(first.todaySales, 10000.0);
    EXPECT_DOUBLE_EQ(first.monthSales, 10000.0);
    // December rolls over into January.
    invoice(c, 7, QDateTime(QDate(2026, 12, 31), QTime(23, 0), BusinessDay::zone()).toSecsSinceEpoch());
    invoice(c, 70, QDateTime(QDate(2027, 1, 1), QTime(0, 0), BusinessDay::zone()).toSecsSinceEpoch());
    EXPECT_DOUBLE_EQ(stats(QDateTime(QDate(2026, 12, 5), QTime(9, 0), BusinessDay::zone())).monthSales, 7.0);
}

TEST_F(DashboardFiguresTest, StockFiguresFollowTheReorderLevelAndTheCost)
{
    run(u"INSERT INTO products (name, current_stock, reorder_level, cost_price, is_active) VALUES"
        " ('zero level', 0, 0, 10, 1), ('at level', 5, 5, 2, 1), ('above', 6, 5, 1, 1),"
        " ('negative', -3, 0, 4, 1), ('inactive low', 1, 5, 100, 0), ('sold out', 0, 5, 7, 1)"_s);
    // A product that keeps no stock (a service with a level left on it) is never low.
    run(u"INSERT INTO products (name, current_stock, reorder_level, cost_price, is_active, track_inventory) VALUES"
        " ('untracked', 2, 5, 0, 1, 0)"_s);
    const DashboardStats s = stats();
    // Low as the product list and the stock report count it: a sold-out product is out,
    // not low as well; an untracked one is neither.
    EXPECT_EQ(s.lowStockCount, 1) << "level 0 is never low; 5 of 5 is; none left is out; untracked is not counted";
    EXPECT_EQ(s.productCount, 6);
    EXPECT_DOUBLE_EQ(s.stockValue, 0 + 10 + 6 - 12);
}

TEST_F(DashboardFiguresTest, TheBalanceQueriesUseThePartyIndexes)
{
    const auto plan = [this](const QString& sql) {
        QString out;
        for (const SqlRow& r : wait(database->query(u"EXPLAIN QUERY PLAN "_s + sql)))
            out += r.value(u"detail"_s).toString() + u'\n';
        return out;
    };
    QString indexes;
    for (const SqlRow& r : wait(database->query(u"SELECT name FROM sqlite_master WHERE type = 'index'"
                                                 " AND tbl_name IN ('invoices', 'purchases') ORDER BY name"_s)))
        indexes += r.value(u"name"_s).toString() + u' ';
    EXPECT_TRUE(indexes.contains(u"customer_id"_s)) << indexes.toStdString();
    const QString receivable = plan(receivableSql());
    // Both invoice sums out of the counted invoices' covering index, not the table.
    EXPECT_EQ(receivable.count(u"USING COVERING INDEX "
                               "idx_invoices_customer_id_status_currency_exchange_rate_grand_total_paid_amount_remote_id (customer_id=?)"_s),
        2)
        << receivable.toStdString();
    EXPECT_TRUE(receivable.contains(u"USING INDEX idx_customer_payments_customer_id"_s)) << receivable.toStdString();
    const QString payable = plan(payableSql());
    EXPECT_TRUE(payable.contains(u"USING INDEX idx_purchases_supplier_id"_s)) << payable.toStdString();
    EXPECT_TRUE(payable.contains(u"USING INDEX idx_goods_received_notes_supplier_id"_s)) << payable.toStdString();
    EXPECT_TRUE(payable.contains(u"USING INDEX idx_supplier_payments_supplier_id"_s)) << payable.toStdString();
}

class DashboardFeedTest : public DashboardTest {};

TEST_F(DashboardFeedTest, ABurstOfWritesCostsOneRunAndOtherTablesNone)
{
    DashboardFeed& feed = DashboardController::statsFeed();
    ASSERT_TRUE(test::spinUntil([&] { return feed.ready(); }));
    const int first = feed.runs();
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(feed.tables().contains(u"invoices"_s));
    EXPECT_FALSE(feed.tables().contains(u"todos"_s));

    // Each wait below waits for the run it needs (its figure delivered), then gives a
    // run that should not come a quiet time and more to show itself: a busy machine may
    // start a run late, never one too many.
    const auto settledOn = [&](double receivable) {
        return test::spinUntil([&] { return feed.value().toMap().value(u"receivable"_s).toDouble() == receivable; }, 30000);
    };
    const auto aQuietAndMore = [] { test::spinFor(600); };

    // A sync batch of 500 changes in one transaction, as a pull page writes it.
    const qint64 c = contact(u"Karim"_s);
    ASSERT_TRUE(test::spinUntil([&] { return feed.runs() == first + 1; }, 30000));
    aQuietAndMore();
    const int afterContact = feed.runs();
    EXPECT_EQ(afterContact, first + 1);
    wait(database->transaction([c](DbConnection& t) {
        for (int i = 0; i < 500; ++i)
            t.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES (?, ?, 1, 1)"_s,
                {QString::number(i), c});
    }));
    ASSERT_TRUE(settledOn(500.0));
    aQuietAndMore();
    EXPECT_EQ(feed.runs(), afterContact + 1);

    // 500 writes one after another, each its own commit: still one run once they are
    // quiet. This thread keeps out of its event loop while the worker makes them, so
    // their 500 announcements reach the feed as one close burst however long a loaded
    // machine pauses between two commits (a pause past the quiet time would rightly
    // cost a run of its own).
    std::atomic<int> written{0};
    std::vector<QCoro::Task<void>> writes;
    for (int i = 0; i < 500; ++i)
        writes.push_back(database->run([i, &written](DbConnection& t) {
            t.execute(u"UPDATE invoices SET grand_total = 2 WHERE invoice_number = ?"_s, {QString::number(i)});
            ++written;
        }));
    QElapsedTimer made;
    made.start();
    while (written < 500 && made.elapsed() < 60000)
        QThread::msleep(5);
    EXPECT_EQ(written, 500);
    for (QCoro::Task<void>& w : writes)
        wait(std::move(w));
    ASSERT_TRUE(settledOn(1000.0));
    aQuietAndMore();
    EXPECT_EQ(feed.runs(), afterContact + 2);

    // A table the figures do not read.
    run(u"INSERT INTO todos (title) VALUES ('call the bank')"_s);
    aQuietAndMore();
    EXPECT_EQ(feed.runs(), afterContact + 2);
}

// A quiet time far longer than a run, so that a run before it has passed did not wait
// for it. The waits below only ever check that a run has not come too early.
TEST_F(DashboardFeedTest, OpeningRunsAtOnceAndAWriteDuringARunIsNotLost)
{
    constexpr int kQuietMs = 1000;
    const auto addContact = [this] {
        return database->run([](DbConnection& c) {
            c.execute(u"INSERT INTO customers (name, contact_type) VALUES ('Karim', 'customer')"_s);
        });
    };
    // Committed ahead of the first run on the worker, announced while that run is in flight.
    auto before = addContact();
    DashboardFeed feed(
        *database, [](DbConnection& c) { return c.scalar(u"SELECT COUNT(*) FROM customers"_s); }, nullptr, kQuietMs);
    int finished = 0;
    QObject::connect(&feed, &DashboardFeed::changed, [&finished] { ++finished; });
    EXPECT_EQ(feed.runs(), 1) << "opening waits for no quiet time";
    wait(std::move(before));
    ASSERT_TRUE(test::spinUntil([&] { return finished == 1; }));
    EXPECT_TRUE(feed.ready());
    EXPECT_EQ(feed.value().toInt(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return finished == 2; }, kQuietMs + 5000))
        << "a write announced during the first run is looked at again";
    test::spinFor(kQuietMs + 300);
    EXPECT_EQ(feed.runs(), 2);

    // After a retry the quiet time is still the feed's own, and a burst of separate
    // commits still gives one run once they are quiet.
    feed.invalidate();
    EXPECT_EQ(feed.runs(), 3);
    ASSERT_TRUE(test::spinUntil([&] { return finished == 3; }));
    QElapsedTimer sinceLastWrite;
    for (int i = 0; i < 5; ++i) {
        wait(addContact());
        sinceLastWrite.start();
    }
    test::spinFor(kQuietMs / 2 + 100);
    if (sinceLastWrite.elapsed() < kQuietMs)
        EXPECT_EQ(feed.runs(), 3) << "no run before the writes have been quiet for the feed's quiet time";
    ASSERT_TRUE(test::spinUntil([&] { return finished == 4; }, kQuietMs + 5000));
    test::spinFor(kQuietMs + 300);
    EXPECT_EQ(feed.runs(), 4) << "the burst gave one run";
    EXPECT_EQ(feed.value().toInt(), 6);
}

TEST_F(DashboardFeedTest, AFailureStopsTheFeedUntilItIsRetried)
{
    int calls = 0;
    DashboardFeed feed(*database, [&calls](DbConnection& c) -> QVariant {
        if (++calls == 1)
            throw std::runtime_error("disk gone");
        return c.scalar(u"SELECT COUNT(*) FROM customers"_s);
    });
    ASSERT_TRUE(test::spinUntil([&] { return !feed.error().isEmpty(); }));
    EXPECT_FALSE(feed.ready());
    contact(u"Karim"_s);
    test::spinFor(600);
    EXPECT_EQ(calls, 1) << "nothing is retried by itself";
    feed.invalidate();
    ASSERT_TRUE(test::spinUntil([&] { return feed.ready(); }));
    EXPECT_TRUE(feed.error().isEmpty());
    EXPECT_EQ(feed.value().toInt(), 1);
}

// Before its first download a file holds only zeros: the cards show placeholders until
// the download has filled it, or a run has ended without it (offline: what the file
// holds is all there is).
TEST(DashboardFiguresAwaited, OnlyAnUnseededFileWhileItsDownloadIsToCome)
{
    struct Case {
        bool awaitingSeed, syncing, runEnded, awaited;
    };
    const Case cases[] = {
        {true, false, false, true}, // signed in, the first run not started yet
        {true, true, false, true}, // the first download goes on
        {true, true, true, true}, // a later run downloads the seed
        {true, false, true, false}, // a run ended without filling the file
        {false, false, false, false}, {false, true, false, false}, {false, true, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DashboardController::figuresAwaited(c.awaitingSeed, c.syncing, c.runEnded), c.awaited)
            << c.awaitingSeed << c.syncing << c.runEnded;
}

class DashboardScreenLoadingTest : public DashboardTest {
protected:
    void SetUp() override
    {
        DashboardTest::SetUp();
        // No start-up work: the download is held back, so the file stays unseeded.
        DashboardStartUp& s = DashboardStartUp::current();
        s.signedIn = [] { return false; };
        s.claimScope = []() -> QCoro::Task<> { co_return; };
        s.syncNow = s.startScheduler = s.startRealtime = s.refreshProfile = [] {};
        s.reportFailure = [](const QString&) {};
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        engine.reset();
        DashboardStartUp::resetForTests();
        DashboardTest::TearDown();
    }
    // The texts of the key-figure cards as drawn (visible ones only).
    QStringList cardFigures() const
    {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->objectName() == u"statAmount"_s)
                out << i->property("text").toString();
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return out;
    }
    int placeholders() const
    {
        int n = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            n += i->objectName() == u"statPlaceholder"_s;
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return n;
    }
    // The count chips of the key-figure cards as drawn ("2 people").
    QStringList chips() const
    {
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->objectName() == u"statChip"_s)
                out << i->property("text").toString();
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(window->contentItem());
        return out;
    }
    DashboardController* showDashboard()
    {
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"DashboardScreen"_s));
        EXPECT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        if (!load.object)
            return nullptr;
        view = std::move(load.object);
        auto* screen = qobject_cast<QQuickItem*>(view.get());
        screen->setParentItem(window->contentItem());
        screen->setSize({1366, 800});
        window->resize(1366, 800);
        window->show();
        return screen->findChild<DashboardController*>();
    }
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> view;
};

// The server's figures come before the file's first download: the receivable and the
// payable stand on them, but the count of customers and suppliers beside them is the
// file's, and until the download it showed "0 people".
TEST_F(DashboardScreenLoadingTest, TheCountsBesideTheServersFiguresWaitForTheDownload)
{
    run(u"INSERT INTO customers (name, contact_type) VALUES ('Karim', 'customer'), ('Rahim', 'customer'), "
        u"('Mitali Traders', 'supplier')"_s);
    DashboardController* ctl = showDashboard();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(test::spinUntil([&] { return ctl->statsReady() && ctl->hasKpi(); }));
    test::spinFor(300);
    ASSERT_TRUE(ctl->figuresLoading());
    EXPECT_EQ(cardFigures().size(), 2) << "the receivable and the payable, from the server";
    EXPECT_TRUE(chips().isEmpty()) << chips().join(u", "_s).toStdString();

    wait(database->transaction([](DbConnection& c) { SyncClientStateDao::markSeeded(c); }));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->figuresLoading(); }));
    test::spinFor(100);
    const QString people = Localization::instance().t(u"auto.people_count"_s);
    const auto count = [&](int n) { return QString(people).replace(u"{count}"_s, Fmt::count(n)); };
    EXPECT_EQ(chips(), (QStringList{count(2), count(1)}));
}

TEST_F(DashboardScreenLoadingTest, NoZeroStandsForAFigureBeforeTheFirstDownload)
{
    const SyncState& sync = syncControllerProvider().state();
    ASSERT_FALSE(sync.isSyncing || sync.lastSyncedAt || sync.message) << "no run has ended in this process";
    // The server's figures are held back too: every card stands on the local ones.
    server.on("GET", "/api/accounting/reports/dashboard-full", ScriptedResponse{503, {}, "{}", {}});
    run(u"INSERT INTO products (name, current_stock, cost_price, is_active) VALUES ('Atta', 3, 50, 1), ('Tea', 2, 100, 1)"_s);
    engine = test::makeEngine();
    window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"DashboardScreen"_s));
    ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
    view = std::move(load.object);
    auto* screen = qobject_cast<QQuickItem*>(view.get());
    ASSERT_TRUE(screen);
    screen->setParentItem(window->contentItem());
    screen->setSize({1366, 800});
    window->resize(1366, 800);
    window->show();
    auto* ctl = screen->findChild<DashboardController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(test::spinUntil([&] { return ctl->statsReady(); }));
    test::spinFor(300);
    EXPECT_TRUE(ctl->figuresLoading());
    EXPECT_TRUE(cardFigures().isEmpty()) << cardFigures().join(u", "_s).toStdString();
    EXPECT_EQ(placeholders(), 4);

    // The download fills the file and marks it seeded: the figures come, each its own.
    wait(database->transaction([](DbConnection& c) { SyncClientStateDao::markSeeded(c); }));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl->figuresLoading(); }));
    test::spinFor(100);
    EXPECT_EQ(placeholders(), 0);
    const QStringList figures = cardFigures();
    // 2 products; stock 3 x 50 + 2 x 100 = 350.
    EXPECT_TRUE(figures.contains(Fmt::count(2))) << figures.join(u", "_s).toStdString();
    EXPECT_TRUE(figures.contains(Fmt::moneyWhole(350))) << figures.join(u", "_s).toStdString();
}

// The dashboard as the shell shows it at 1366 x 800 beside its open menu (264 px and a
// 1-px rule): the month's summary names its last line in full beside a six-figure
// amount, and the voice button, floating over the page, leaves the last transaction's
// amount uncovered once the page is scrolled to its end.
TEST_F(DashboardScreenLoadingTest, TheSummariesFitAndTheVoiceButtonCoversNoAmount)
{
    wait(database->transaction([](DbConnection& c) { SyncClientStateDao::markSeeded(c); }));
    const qint64 now = Platform::clock().now().toSecsSinceEpoch();
    const qint64 rahim = contact(u"Rahim"_s);
    invoice(rahim, 250000, now - 120, u"Paid"_s, 250000, {}, {}, {}, u"INV-1"_s);
    invoice(rahim, 9563, now - 60, u"Paid"_s, 9563, {}, {}, {}, u"INV-2"_s);
    invoice(rahim, 1000, now, u"Paid"_s, 1000, {}, {}, {}, u"INV-3"_s);
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        SCOPED_TRACE(lang.toStdString());
        test::LanguageScope scope(lang);
        engine = test::makeEngine();
        window = test::makeProgramWindow(*engine);
        test::QmlLoad load = test::loadQml(
            *engine, test::moduleQmlFile(u"DashboardScreen"_s), {{u"width"_s, 1366 - 265}, {u"height"_s, 800}});
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        view = std::move(load.object);
        auto* screen = qobject_cast<QQuickItem*>(view.get());
        ASSERT_TRUE(screen);
        window->resize(1366 - 265, 800);
        screen->setParentItem(window->contentItem());
        window->show();
        auto* ctl = screen->findChild<DashboardController*>();
        ASSERT_TRUE(ctl);
        ASSERT_TRUE(test::spinUntil([&] { return ctl->statsReady() && !ctl->figuresLoading() && ctl->recentTx().size() == 3 && ctl->hasKpi(); }));
        test::spinFor(700); // the sections' entrance has played

        const QString estimate = Localization::instance().t(u"auto.sales_minus_purchase_estimate"_s);
        int labels = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            if (i->inherits("QQuickText") && i->property("text").toString() == estimate) {
                ++labels;
                EXPECT_FALSE(i->property("truncated").toBool()) << i->width() << " px";
            }
            for (QQuickItem* c : i->childItems())
                walk(c);
        };
        walk(screen);
        EXPECT_EQ(labels, 2) << "today's and the month's summary";

        auto* page = qobject_cast<QQuickItem*>(screen->findChild<QObject*>(u"dashboardPage"_s));
        ASSERT_TRUE(page);
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
        test::spinFor(100);
        QQuickItem* button = test::findVisibleItem(screen, u"voiceButton"_s);
        QQuickItem* recent = test::findVisibleItem(screen, u"recentTransactions"_s);
        ASSERT_TRUE(button && recent);
        const QRectF covered = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        int amounts = 0;
        std::function<void(QQuickItem*)> amountsIn = [&](QQuickItem* i) {
            if (!i->isVisible())
                return;
            const QString text = i->property("text").toString();
            if (i->inherits("QQuickText") && text.startsWith(u'+')) {
                ++amounts;
                const QRectF drawn = i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
                EXPECT_FALSE(drawn.intersects(covered)) << text.toStdString() << " under the voice button";
            }
            for (QQuickItem* c : i->childItems())
                amountsIn(c);
        };
        amountsIn(recent);
        EXPECT_EQ(amounts, 3);
        view.reset();
        window.reset();
        engine.reset();
    }
}

// A refresh of the figures replaces the summaries' rows, and the old rows are deleted
// before the next frame lays the page out again; a resize in between (the window dragged,
// the shell's menu folding) arranges the page at once. It arranges only living rows and
// says nothing, and the new figures are shown.
TEST_F(DashboardScreenLoadingTest, AResizeBeforeTheNextFrameAfterARefreshArrangesOnlyLivingRows)
{
    wait(database->transaction([](DbConnection& c) { SyncClientStateDao::markSeeded(c); }));
    const qint64 now = Platform::clock().now().toSecsSinceEpoch();
    const qint64 rahim = contact(u"Rahim"_s);
    invoice(rahim, 250000, now - 120, u"Paid"_s, 250000, {}, {}, {}, u"INV-1"_s);
    engine = test::makeEngine();
    window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(
        *engine, test::moduleQmlFile(u"DashboardScreen"_s), {{u"width"_s, 1366 - 265}, {u"height"_s, 800}});
    ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
    view = std::move(load.object);
    auto* screen = qobject_cast<QQuickItem*>(view.get());
    ASSERT_TRUE(screen);
    window->resize(1366 - 265, 800);
    screen->setParentItem(window->contentItem());
    window->show();
    auto* ctl = screen->findChild<DashboardController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(test::spinUntil([&] { return ctl->statsReady() && !ctl->figuresLoading() && ctl->hasKpi(); }));
    test::spinFor(700);

    QStringList warnings;
    QObject::connect(engine.get(), &QQmlEngine::warnings, screen, [&](const QList<QQmlError>& errors) {
        for (const QQmlError& e : errors)
            warnings << e.toString();
    });
    int resized = 0;
    QObject::connect(ctl, &DashboardController::statsChanged, screen, [&] {
        // The rows the refresh replaced are gone, the next frame has not come yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ++resized;
        screen->setSize({1366.0 - 265 - 40 * resized, 800});
    });
    invoice(rahim, 9563, now, u"Paid"_s, 9563, {}, {}, {}, u"INV-2"_s);
    ctl->refreshAll();
    ASSERT_TRUE(test::spinUntil([&] { return resized > 0 && ctl->stats().value(u"todaySales"_s).toDouble() == 259563; }))
        << ctl->stats().value(u"todaySales"_s).toDouble();
    test::spinFor(200);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    QStringList drawn;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickText"))
            drawn << i->property("text").toString();
        for (QQuickItem* c : i->childItems())
            walk(c);
    };
    walk(screen);
    EXPECT_TRUE(drawn.contains(Fmt::moneyWhole(259563))) << drawn.join(u" | "_s).toStdString();
}

// The trend's months read in the page's digits.
TEST(DashboardTrendChartView, MonthsInThePagesDigits)
{
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    QVariantList months;
    for (const char* m : {"2026-07", "2026-11", "12"})
        months << QVariantMap{{u"month"_s, QString::fromLatin1(m)}, {u"revenue"_s, 10}, {u"expenses"_s, 5}};
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"DashboardTrendChart"_s), {{u"months"_s, months}});
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* chart = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(chart);
    chart->setParentItem(window->contentItem());
    chart->setSize({600, 210});
    window->show();
    const auto labels = [&] {
        test::spinFor(50);
        QStringList out;
        for (QQuickItem* column : chart->childItems())
            for (QQuickItem* c : column->childItems())
                if (c->inherits("QQuickText"))
                    out << c->property("text").toString();
        return out;
    };
    {
        test::LanguageScope bn(u"bn"_s);
        EXPECT_EQ(labels(), (QStringList{u"০৭"_s, u"১১"_s, u"১২"_s}));
    }
    test::LanguageScope en(u"en"_s);
    EXPECT_EQ(labels(), (QStringList{u"07"_s, u"11"_s, u"12"_s}));
}

} // namespace dashboard_figures_test
} // namespace brovan
