// Speed of the local database core on real encrypted files: companion inserts of product
// rows against raw prepared inserts of the same rows, live query re-delivery, the UI
// thread's longest wait during a large write, opening a fresh file, and repeated product
// searches at two page-cache sizes.
//
// Local date-times cost a time-zone look-up each; without TZ in the environment glibc
// checks /etc/localtime on every one. Run it both ways (env -u TZ, TZ=Asia/Dhaka).
#include "bench_database.h"
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/database/generated/catalogue.g.h"
#include "core/database/live_list_model.h"
#include "platform/platform.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>
#include <time.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kRows = 100000;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct Env {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStorage> secrets = std::make_shared<MemorySecureStorage>();
    int n = 0;
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(secrets);
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
    }
    // A new scope, so a new file, for each database.
    std::unique_ptr<AppDatabase> fresh() { return bench::openFreshDatabase(++n); }
};

Env& env()
{
    static Env e;
    return e;
}

// A product as the sync brings it home: identity, names, codes, prices and stock.
ProductsCompanion row(int i)
{
    const QString n = QString::number(i);
    return ProductsCompanion::insert(u"পণ্য "_s + n,
        {.remoteId = u"p-"_s + n, .sku = u"SKU-"_s + n, .barcode = u"890"_s + n.rightJustified(9, u'0'),
            .nameBn = u"পণ্য নম্বর "_s + n, .unit = u"pcs"_s, .costPrice = 80.0 + i % 100, .salePrice = 100.0 + i % 100,
            .vatRate = 15.0, .currentStock = double(i % 50), .isSynced = true});
}

void BM_CompanionInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh();
        state.ResumeTiming();
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kRows; ++i)
                c.insert(row(i));
        }));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RawInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh();
        state.ResumeTiming();
        wait(db->run([](DbConnection& c) {
            sqlite3* h = c.handle();
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h,
                "INSERT INTO products (remote_id, sku, barcode, name, name_bn, unit, cost_price, sale_price, vat_rate, "
                "current_stock, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                -1, &st, nullptr);
            for (int i = 0; i < kRows; ++i) {
                const QString n = QString::number(i);
                const QByteArray rid = (u"p-"_s + n).toUtf8(), sku = (u"SKU-"_s + n).toUtf8();
                const QByteArray barcode = (u"890"_s + n.rightJustified(9, u'0')).toUtf8();
                const QByteArray name = (u"পণ্য "_s + n).toUtf8(), nameBn = (u"পণ্য নম্বর "_s + n).toUtf8();
                sqlite3_bind_text(st, 1, rid.constData(), int(rid.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, sku.constData(), int(sku.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 3, barcode.constData(), int(barcode.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, nameBn.constData(), int(nameBn.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 6, "pcs", 3, SQLITE_STATIC);
                sqlite3_bind_double(st, 7, 80.0 + i % 100);
                sqlite3_bind_double(st, 8, 100.0 + i % 100);
                sqlite3_bind_double(st, 9, 15.0);
                sqlite3_bind_double(st, 10, double(i % 50));
                sqlite3_bind_int(st, 11, 1);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// From a commit to the live query's new rows on the owning thread, 1,000 rows watched,
// with (argument 1) or without a list model bound to it. The commit time is taken on the
// worker right after the statement, so the figure holds everything the user waits for.
void BM_LiveQueryRedelivery(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto db = env().fresh();
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < 1000; ++i)
            c.insert(row(i));
    }));
    // The query as watch() makes it, timing its own run in worker CPU time.
    auto runCpu = std::make_shared<std::atomic<double>>(0);
    auto* q = db->watchQuery<std::vector<Product>>([table = db->products(), runCpu](DbConnection& c) {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        auto rows = c.select(table, u"ORDER BY id"_s);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        *runCpu = double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
        return rows;
    });
    LiveListModel model;
    if (state.range(0))
        model.bind(q);
    while (!q->isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::atomic<Clock::rep> committed{0};
    Clock::time_point delivered;
    bool got = false;
    QObject::connect(q, &LiveQueryBase::changed, [&] {
        delivered = Clock::now();
        got = true;
    });
    double worst = 0;
    std::vector<double> samples;
    double cpu = 0;
    int i = 0;
    for (auto _ : state) {
        got = false;
        const double price = 100.0 + ++i;
        wait(db->run([&committed, price](DbConnection& c) {
            c.update(ProductsCompanion{.salePrice = price}, u"id = 1"_s);
            committed = Clock::now().time_since_epoch().count();
        }));
        while (!got)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms
            = std::chrono::duration<double, std::milli>(delivered - Clock::time_point(Clock::duration(committed.load())))
                  .count();
        worst = std::max(worst, ms);
        samples.push_back(ms);
        cpu += *runCpu;
        state.SetIterationTime(ms / 1000);
    }
    // The median next to the worst: on a shared machine single runs wait for a core.
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
    state.counters["worst_ms"] = worst;
    state.counters["query_cpu_ms"] = cpu / double(samples.size());
    delete q;
}

// The UI thread's longest gap between timer ticks while 100,000 rows are written.
void BM_UiWaitDuringLargeWrite(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = env().fresh();
        QTimer tick;
        tick.setInterval(1);
        QElapsedTimer gap;
        qint64 worst = 0;
        gap.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.restart());
        });
        tick.start();
        gap.restart();
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kRows; ++i)
                c.insert(row(i));
        }));
        state.counters["worst_gap_ms"] = double(worst);
    }
}

// A fresh file: key, schema, indexes, seeds.
void BM_OpenFresh(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = env().fresh();
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["tables"] = double(allTableMetas().size());
}

// A product search (name, code or barcode) over 100,000 products, repeated, at the cache
// size given in KiB; cache_MiB is what the page cache holds afterwards.
void BM_RepeatedSearch(benchmark::State& state)
{
    auto db = env().fresh();
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < kRows; ++i)
            c.insert(row(i));
    }));
    wait(db->execute(u"PRAGMA cache_size = -"_s + QString::number(state.range(0))));
    const QString search = u"SELECT count(*) FROM products WHERE name LIKE ?1 OR sku LIKE ?1 OR barcode LIKE ?1"_s;
    wait(db->scalar(search, {u"%99%"_s}));
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(db->scalar(search, {u"%77%"_s})));
    const qint64 pages = wait(db->scalar(u"PRAGMA page_count"_s)).toLongLong();
    const qint64 pageSize = wait(db->scalar(u"PRAGMA page_size"_s)).toLongLong();
    state.counters["file_MiB"] = double(pages * pageSize) / (1 << 20);
    state.counters["cache_MiB"] = wait(db->run([](DbConnection& c) {
        int used = 0, high = 0;
        sqlite3_db_status(c.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &high, 0);
        return double(used) / (1 << 20);
    }));
}

} // namespace

BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CompanionInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LiveQueryRedelivery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_UiWaitDuringLargeWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RepeatedSearch)->Arg(2000)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
