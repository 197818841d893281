// The dashboard's hot paths over a shop of 5,000 contacts (a quarter of them on a
// collection round), 100,000 invoices, 20,000 purchases, 50,000 payments (half each
// way) and 50,000 products. Run:
// ./bench/dashboard_bench
// - one computation of the local figures on the database worker, with the longest
//   wait of the interface thread while it runs (a 1 ms timer's largest gap), against
//   the baseline of the same figures as a hand-written program would ask for them (one
//   grouped pass per table, the same rate rule); the goal is 2 times the baseline;
// - the search overview, warm;
// - the local figures from opening a dashboard until they are shown: the screen's own
//   controllers made as its page makes them, until statsReady (the feed's first run
//   starts at once; its 400 ms quiet time is for bursts of writes after it).
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"
#include "core/access/access_control.h"
#include "core/database/database_lending.h"
#include "core/database/db_connection.h"
#include "core/database/statement.h"
#include "core/utils/fx.h"
#include "core/navigation/menu_registry.h"
#include "core/sync/status/sync_status_controller.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/dashboard/providers/dashboard_controller.h"
#include "features/dashboard/providers/dashboard_feed.h"
#include "features/search/data/global_search_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kContacts = 5000;
constexpr int kInvoices = 100000;
constexpr int kPurchases = 20000;
constexpr int kPayments = 50000;
constexpr int kProducts = 50000;

AppDatabase& dashboardBenchDb()
{
    static QTemporaryDir dir;
    static std::unique_ptr<AppDatabase> db = [] {
        bench::prepareBenchPlatform(dir.path());
        auto d = bench::openFreshDatabase(50);
        QCoro::waitFor(d->transaction([](DbConnection& c) {
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // A quarter of the contacts are on a collection round, spread over the week.
            const QStringList days{u"saturday"_s, u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s,
                u"friday"_s};
            for (int i = 1; i <= kContacts; ++i)
                c.execute(u"INSERT INTO customers (id, name, contact_type, phone, opening_balance, collection_day)"
                          " VALUES (?, ?, ?, ?, ?, ?)"_s,
                    {i, (i % 2 ? u"Karim Store %1"_s : u"রহিম স্টোর %1"_s).arg(i),
                        i % 5 == 0 ? u"supplier"_s : (i % 13 == 0 ? u"both"_s : u"customer"_s),
                        u"0171%1"_s.arg(1000000 + i), double(i % 300), i % 4 ? QVariant() : QVariant(days[(i / 4) % 7])});
            for (int i = 1; i <= kInvoices; ++i)
                c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status,"
                          " remote_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {u"INV-%1"_s.arg(i), 1 + i % kContacts, 500.0, 500.0 + i % 97, double(i % 200),
                        i % 10 == 0 ? u"draft"_s : u"pending"_s, i % 3 ? QVariant(u"srv-%1"_s.arg(i)) : QVariant(),
                        now - qint64(i) * 300});
            for (int i = 1; i <= kPurchases; ++i)
                c.execute(u"INSERT INTO purchases (supplier_id, purchase_no, grand_total, paid_amount, status, date)"
                          " VALUES (?, ?, ?, ?, 'completed', ?)"_s,
                    {5 * (1 + i % (kContacts / 5)), u"PU-%1"_s.arg(i), 900.0, 100.0, now - qint64(i) * 600});
            for (int i = 1; i <= kPayments / 2; ++i) {
                c.execute(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status, date) VALUES (?, ?, ?, 'confirmed', ?)"_s,
                    {u"CP-%1"_s.arg(i), 1 + i % kContacts, 120.0, now - qint64(i) * 500});
                c.execute(u"INSERT INTO supplier_payments (payment_no, supplier_id, amount, status, date) VALUES (?, ?, ?, 'confirmed', ?)"_s,
                    {u"SP-%1"_s.arg(i), 5 * (1 + i % (kContacts / 5)), 80.0, now - qint64(i) * 500});
            }
            for (int i = 1; i <= kProducts; ++i)
                c.execute(u"INSERT INTO products (name, sku, barcode, current_stock, reorder_level, cost_price, sale_price, is_active)"
                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {(i % 2 ? u"Miniket rice %1"_s : u"চাল %1"_s).arg(i), u"SKU-%1"_s.arg(i), u"8901%1"_s.arg(i),
                        double(i % 40), double(i % 7), 55.0, 70.0, i % 17 ? 1 : 0});
        }));
        return d;
    }();
    return *db;
}

// The largest gap of a 1 ms timer on this thread while `busy` is not done.
template <class Done> double longestUiWaitMs(Done done)
{
    QElapsedTimer t;
    t.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 n = t.nsecsElapsed();
        worst = std::max(worst, n - last);
        last = n;
    });
    tick.start();
    bench::turnUntil([&] { return done(); });
    return double(worst) / 1e6;
}

// The baseline: the dashboard's figures in one grouped pass per table.
double rawDashboardFigures(DbConnection& c, const QDateTime& now)
{
    const TimeWindow day = dayWindowOf(now);
    const TimeWindow month = monthWindowOf(now);
    const QString rate = u"(CASE WHEN currency IS NULL OR UPPER(TRIM(currency)) IN ('', 'BDT') OR COALESCE(exchange_rate, 0) <= 0 "
                         u"THEN 1.0 ELSE exchange_rate END)"_s;
    const QString counted = u"LOWER(status) NOT IN ('draft', 'voided')"_s;
    double sum = 0;
    const auto add = [&](const QString& sql, const QVariantList& args) {
        Statement st = c.prepare(sql);
        st.bindAll(args);
        while (st.step())
            for (int k = 0; k < st.columnCount(); ++k)
                sum += st.value(k).toDouble();
    };
    add(u"SELECT contact_type, COUNT(*), SUM(opening_balance) FROM customers GROUP BY contact_type"_s, {});
    for (const char* table : {"invoices", "purchases"}) {
        const QString at = QString::fromLatin1(table) == u"invoices"_s ? u"created_at"_s : u"date"_s;
        add(u"SELECT SUM(CASE WHEN "_s + at + u" >= ? AND "_s + at + u" < ? THEN grand_total * "_s + rate + u" END), "
                u"SUM(grand_total * "_s + rate + u") FROM "_s + QString::fromLatin1(table) + u" WHERE "_s + at
                + u" >= ? AND "_s + at + u" < ? AND "_s + counted,
            {day.start, day.end, month.start, month.end});
    }
    add(u"SELECT SUM((grand_total - CASE WHEN i.remote_id IS NULL THEN i.paid_amount ELSE 0 END) * "_s + Fx::sqlRate(u"i"_s)
            + u") FROM invoices i JOIN customers c ON c.id = i.customer_id AND c.contact_type IN ('customer', 'both') "
              u"WHERE LOWER(i.status) NOT IN ('draft', 'voided')"_s,
        {});
    add(u"SELECT SUM((grand_total - CASE WHEN p.remote_id IS NULL THEN p.paid_amount ELSE 0 END) * "_s + Fx::sqlRate(u"p"_s)
            + u") FROM purchases p JOIN customers c ON c.id = p.supplier_id AND c.contact_type IN ('supplier', 'both') "
              u"WHERE LOWER(p.status) NOT IN ('draft', 'voided')"_s,
        {});
    for (const char* table : {"customer_payments", "supplier_payments"})
        add(u"SELECT SUM(amount * "_s + rate + u") FROM "_s + QString::fromLatin1(table) + u" WHERE status = 'confirmed'"_s, {});
    add(u"SELECT SUM(total_amount - paid_amount) FROM goods_received_notes WHERE status IN ('complete', 'received')"_s, {});
    add(u"SELECT COUNT(*), SUM(current_stock * cost_price), SUM(reorder_level > 0 AND current_stock <= reorder_level) "
        u"FROM products WHERE is_active = 1"_s,
        {});
    return sum;
}

void BM_DashboardFiguresOnTheWorker(benchmark::State& state)
{
    AppDatabase& db = dashboardBenchDb();
    std::vector<double> uiWaits, ms, rawMs;
    for (auto _ : state) {
        bool done = false;
        QElapsedTimer t;
        t.start();
        double workerMs = 0;
        auto task = db.run([](DbConnection& c) { return computeDashboardStats(c, QDateTime::currentDateTime()); });
        [](QCoro::Task<DashboardStats> task, bool* done, double* ms, QElapsedTimer* t) -> QCoro::Task<> {
            const DashboardStats s = co_await std::move(task);
            benchmark::DoNotOptimize(s.receivable);
            *ms = double(t->nsecsElapsed()) / 1e6;
            *done = true;
        }(std::move(task), &done, &workerMs, &t);
        uiWaits.push_back(longestUiWaitMs([&] { return done; }));
        state.SetIterationTime(workerMs / 1000.0);
        ms.push_back(workerMs);
        t.restart();
        benchmark::DoNotOptimize(
            QCoro::waitFor(db.run([](DbConnection& c) { return rawDashboardFigures(c, QDateTime::currentDateTime()); })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["ui_wait_max_ms"] = *std::max_element(uiWaits.begin(), uiWaits.end());
    bench::checkRatio(state, "dashboard figures on the worker", bench::medianOf(ms), "the same aggregates as raw SQL",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_DashboardFiguresOnTheWorker)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_SearchOverviewWarm(benchmark::State& state)
{
    AppDatabase& db = dashboardBenchDb();
    GlobalSearchRepository repo(db);
    QList<MenuEntry> roots = buildMenu();
    const AccessControl access;
    const QSet<SearchKind> kinds = allowedSearchKinds(access, roots);
    const QStringList queries{u"karim"_s, u"INV-99"_s, u"০১৭১১"_s, u"rice"_s, u"চাল"_s};
    QCoro::waitFor(repo.search(queries[0], access, kinds, roots)); // warm the page cache
    int i = 0, j = 0;
    // The baseline: one LIKE statement per kind of the main ones (contacts, products,
    // invoices, purchases), the first rows of each read.
    bench::inTurns(state, "search overview, warm", "one raw LIKE statement per kind", 2.0,
        [&] {
            auto groups = QCoro::waitFor(repo.search(queries[i++ % queries.size()], access, kinds, roots));
            benchmark::DoNotOptimize(groups.data());
            state.counters["groups"] = double(groups.size());
        },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(db.run([like = u"%"_s + queries[j++ % queries.size()] + u"%"_s](DbConnection& c) {
                qsizetype n = 0;
                for (const char16_t* sql :
                    {u"SELECT id, name, phone FROM customers WHERE contact_type IN ('customer', 'both') AND (name LIKE ?1 OR "
                     u"phone LIKE ?1) ORDER BY name LIMIT 5",
                        u"SELECT id, name, phone FROM customers WHERE contact_type IN ('supplier', 'both') AND (name LIKE ?1 OR "
                        u"phone LIKE ?1) ORDER BY name LIMIT 5",
                        u"SELECT id, name, sale_price FROM products WHERE name LIKE ?1 OR name_bn LIKE ?1 OR sku LIKE ?1 "
                        u"OR barcode LIKE ?1 ORDER BY name LIMIT 5",
                        u"SELECT i.id, i.invoice_number FROM invoices i LEFT JOIN customers cu ON cu.id = i.customer_id "
                        u"WHERE i.invoice_number LIKE ?1 OR cu.name LIKE ?1 ORDER BY i.created_at DESC LIMIT 5",
                        u"SELECT pu.id, pu.purchase_no FROM purchases pu LEFT JOIN customers cu ON cu.id = pu.supplier_id "
                        u"WHERE pu.purchase_no LIKE ?1 OR cu.name LIKE ?1 ORDER BY pu.date DESC LIMIT 5"}) {
                    Statement st = c.prepare(QString::fromUtf16(sql));
                    st.bind(1, like);
                    while (st.step())
                        n += st.value(1).toString().size();
                }
                return n;
            })));
        });
}
BENCHMARK(BM_SearchOverviewWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The dashboard as its page opens it: DashboardScreen.qml makes a DashboardController
// and a SyncStatusController, and its Component.onCompleted calls startUp later; the
// figures are shown once statsReady is true (the skeleton gives way to the cards). So
// the clock runs from making those objects until statsReady, with every read they start
// on the worker (the figures, the home feed, the parties' dues for the collection
// round's banner) in the order they start them. Each opening is a first one: the
// figures feed kept from an earlier dashboard is dropped and the worker is idle before
// the clock starts. Signed out, as here, the server's figures, the outbox and the sync
// are not asked (the server's go over the network, not through the worker).
void BM_LocalFiguresFromOpening(benchmark::State& state)
{
    AppDatabase& db = dashboardBenchDb();
    lendDatabaseForTests(&db);
    const auto workerIdle = [&db] {
        QCoreApplication::processEvents();
        QCoro::waitFor(db.run([](DbConnection&) {}));
        QCoreApplication::processEvents();
    };
    std::vector<double> ms, rawMs, homeMs, roundMs;
    for (auto _ : state) {
        delete db.findChild<DashboardFeed*>(u"dashboardFeed:stats"_s, Qt::FindDirectChildrenOnly);
        workerIdle();
        QElapsedTimer t;
        t.start();
        {
            DashboardController ctl;
            SyncStatusController sync;
            QTimer::singleShot(0, &ctl, &DashboardController::startUp);
            double homeAt = -1, roundAt = -1;
            QObject::connect(&ctl, &DashboardController::homeChanged, [&] {
                if (homeAt < 0)
                    homeAt = double(t.nsecsElapsed()) / 1e6;
            });
            QObject::connect(&ctl, &DashboardController::tasksChanged, [&] {
                for (const QVariant& v : ctl.tasks())
                    if (roundAt < 0 && v.toMap().value(u"screen"_s).toString() == u"CollectionScheduleScreen"_s)
                        roundAt = double(t.nsecsElapsed()) / 1e6;
            });
            bench::turnUntil([&] { return ctl.statsReady(); });
            state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            benchmark::DoNotOptimize(ctl.stats());
            // The pulse and the recent transactions, then the collection round's banner
            // (it needs the parties' dues), for the record: not in the ratio.
            bench::turnUntil([&] { return homeAt >= 0 && roundAt >= 0; });
            homeMs.push_back(homeAt);
            roundMs.push_back(roundAt);
        }
        workerIdle();
        t.restart();
        benchmark::DoNotOptimize(
            QCoro::waitFor(db.run([](DbConnection& c) { return rawDashboardFigures(c, QDateTime::currentDateTime()); })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    lendDatabaseForTests(nullptr);
    state.counters["home_feed_ms"] = bench::medianOf(homeMs);
    state.counters["round_banner_ms"] = bench::medianOf(roundMs);
    std::printf("from opening: home feed (pulse, recent transactions) %.2f ms, collection round's banner %.2f ms\n",
        bench::medianOf(homeMs), bench::medianOf(roundMs));
    bench::checkRatio(state, "dashboard figures from opening", bench::medianOf(ms), "the same aggregates as raw SQL",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_LocalFiguresFromOpening)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks<QCoreApplication>(argc, argv); }
