// Speed of the local database core on real encrypted files, each path against a baseline
// of the same run: companion inserts of product rows against raw prepared inserts of the
// same rows, live query re-delivery against the same update and rows read raw, the UI
// thread's longest wait during a large write against a frame, opening a fresh file
// against the same tables created raw, and repeated product searches at two page-cache
// sizes against the same statement stepped raw on the worker's handle.
//
// Local date-times cost a time-zone look-up each; without TZ in the environment glibc
// checks /etc/localtime on every one. Run it both ways (env -u TZ, TZ=Asia/Dhaka).
#include "bench_database.h"
#include "core/database/app_database.h"
#include "core/database/db_encryption.h"
#include "core/database/db_scope.h"
#include "core/database/table_meta.h"
#include "core/database/generated/catalogue.g.h"
#include "core/database/live_list_model.h"
#include "platform/platform.h"
#include "bench_main.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QRandomGenerator>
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

// The same rows as raw prepared statements in one transaction.
void rawInsert(DbConnection& c)
{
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
}

// Companion inserts against the raw ones, in turns, each on a fresh file whose opening is
// not timed.
void BM_CompanionInsert(benchmark::State& state)
{
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        auto db = env().fresh();
        ms.push_back(bench::msOf([&] {
            wait(db->transaction([](DbConnection& c) {
                for (int i = 0; i < kRows; ++i)
                    c.insert(row(i));
            }));
        }));
        auto raw = env().fresh();
        rawMs.push_back(bench::msOf([&] { wait(raw->run([](DbConnection& c) { rawInsert(c); })); }));
        state.SetIterationTime(ms.back() / 1000);
    }
    state.counters["rows/s"] = double(kRows) / (bench::medianOf(ms) / 1000);
    state.counters["raw_rows/s"] = double(kRows) / (bench::medianOf(rawMs) / 1000);
    bench::checkRatio(state, "companion inserts of 100,000 products", bench::medianOf(ms),
        "the same rows as raw prepared inserts", bench::medianOf(rawMs), 1.5);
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
    bench::turnUntil([&] { return q->isReady(); });
    std::atomic<Clock::rep> committed{0};
    Clock::time_point delivered;
    bool got = false;
    QObject::connect(q, &LiveQueryBase::changed, [&] {
        delivered = Clock::now();
        got = true;
    });
    // The baseline: the same update and the same rows read raw, in an unwatched copy of
    // the table so that the live query's own re-run does not queue in front of it. Timed
    // from after the update's commit, as the measured path is: its commit is not part of
    // what the user waits for, and a commit can cost more than the read of 1,000 rows.
    // The copy has the table's own definition, so its rows come in id order without a sort.
    QString copySql = wait(db->scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'products'"_s)).toString();
    copySql.replace(u"CREATE TABLE \"products\""_s, u"CREATE TABLE \"products_copy\""_s);
    if (!copySql.contains(u"products_copy"_s)) {
        state.SkipWithError("the products table's definition is not of the expected form");
        delete q;
        return;
    }
    wait(db->execute(copySql));
    wait(db->execute(u"INSERT INTO products_copy SELECT * FROM products"_s));
    const auto rawRound = [&db](double price) {
        return wait(db->run([price](DbConnection& c) {
            sqlite3* h = c.handle();
            sqlite3_stmt* up = nullptr;
            sqlite3_prepare_v2(h, "UPDATE products_copy SET sale_price = ? WHERE id = 1", -1, &up, nullptr);
            sqlite3_bind_double(up, 1, price);
            sqlite3_step(up);
            sqlite3_finalize(up);
            const auto start = Clock::now();
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "SELECT * FROM products_copy ORDER BY id", -1, &st, nullptr);
            const int columns = sqlite3_column_count(st);
            // Each value read as what it is: asking a number for its bytes would format
            // it as text, work that neither a program nor the live query does.
            qint64 bytes = 0;
            double sum = 0;
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int k = 0; k < columns; ++k)
                    switch (sqlite3_column_type(st, k)) {
                    case SQLITE_INTEGER:
                        sum += double(sqlite3_column_int64(st, k));
                        break;
                    case SQLITE_FLOAT:
                        sum += sqlite3_column_double(st, k);
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        benchmark::DoNotOptimize(sqlite3_column_text(st, k));
                        bytes += sqlite3_column_bytes(st, k);
                    }
            sqlite3_finalize(st);
            benchmark::DoNotOptimize(bytes);
            benchmark::DoNotOptimize(sum);
            return start;
        }));
    };
    double worst = 0;
    std::vector<double> samples, baseline;
    double cpu = 0;
    int i = 0;
    for (auto _ : state) {
        got = false;
        const double price = 100.0 + ++i;
        wait(db->run([&committed, price](DbConnection& c) {
            c.update(ProductsCompanion{.salePrice = price}, u"id = 1"_s);
            committed = Clock::now().time_since_epoch().count();
        }));
        bench::turnUntil([&] { return got; });
        const double ms
            = std::chrono::duration<double, std::milli>(delivered - Clock::time_point(Clock::duration(committed.load())))
                  .count();
        worst = std::max(worst, ms);
        samples.push_back(ms);
        cpu += *runCpu;
        state.SetIterationTime(ms / 1000);
        const auto rawStart = rawRound(price);
        baseline.push_back(std::chrono::duration<double, std::milli>(Clock::now() - rawStart).count());
    }
    // The median next to the worst: on a shared machine single runs wait for a core.
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p90_ms"] = samples[samples.size() * 9 / 10];
    state.counters["worst_ms"] = worst;
    state.counters["query_cpu_ms"] = cpu / double(samples.size());
    bench::checkRatio(state,
        state.range(0) ? "live query of 1,000 rows redelivered to its list model" : "live query of 1,000 rows redelivered",
        bench::medianOf(samples), "the same update and rows read raw, back on this thread", bench::medianOf(baseline), 2.0);
    delete q;
}

// The UI thread's longest gap between timer ticks while 100,000 rows are written, against
// the same gap while the same rows are written raw on the same worker (both see the same
// load of the machine), but never less than a frame. The gap against a frame is printed
// beside it.
template <class Write>
double worstGapWhile(Write write)
{
    QTimer tick;
    tick.setInterval(1);
    QElapsedTimer gap;
    qint64 worst = 0;
    gap.start();
    QObject::connect(&tick, &QTimer::timeout, [&] { worst = std::max(worst, gap.restart()); });
    tick.start();
    gap.restart();
    write();
    return double(worst);
}

void BM_UiWaitDuringLargeWrite(benchmark::State& state)
{
    std::vector<double> worst, rawWorst;
    for (auto _ : state) {
        auto db = env().fresh();
        worst.push_back(worstGapWhile([&] {
            wait(db->transaction([](DbConnection& c) {
                for (int i = 0; i < kRows; ++i)
                    c.insert(row(i));
            }));
        }));
        auto raw = env().fresh();
        rawWorst.push_back(worstGapWhile([&] { wait(raw->run([](DbConnection& c) { rawInsert(c); })); }));
    }
    const double ms = bench::medianOf(worst);
    std::printf("the interface thread's longest wait while 100,000 rows are written: %.1f ms, a frame %.1f ms\n", ms,
        1000.0 / 60);
    state.counters["worst_gap_ms"] = ms;
    // Both gaps are whole milliseconds of scheduler jitter while they stay under a frame,
    // and a gap under a frame shows nothing to the user: the baseline is therefore the
    // raw write's gap, but never less than a frame.
    bench::checkRatio(state, "the interface thread's longest wait while 100,000 rows are written", ms,
        "the same wait while the same rows are written raw, at least a frame",
        std::max(bench::medianOf(rawWorst), 1000.0 / 60), 1.5);
}

// A fresh file: key, schema, indexes, seeds; against the same file made raw: opened,
// keyed with a passphrase of the same form, every table and index created in one
// transaction (no seeds).
void rawOpenFresh(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
        nullptr);
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::global()->generate(bytes.begin(), bytes.end());
    const QByteArray key = (u"PRAGMA key = "_s + DbEncryption::sqlLiteral(QString::fromLatin1(bytes.toBase64()))).toUtf8();
    sqlite3_exec(h, key.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (const TableMeta* t : allTableMetas()) {
        sqlite3_exec(h, t->createSql().toUtf8().constData(), nullptr, nullptr, nullptr);
        for (const auto& idx : t->indexes)
            sqlite3_exec(h, indexSql(t->sqlName, idx.columns, idx.where).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h);
}

void BM_OpenFresh(benchmark::State& state)
{
    std::vector<double> ms, rawMs;
    int raw = 0;
    for (auto _ : state) {
        std::unique_ptr<AppDatabase> db;
        ms.push_back(bench::msOf([&] { db = env().fresh(); }));
        db.reset();
        const QString path = env().dir.filePath(u"raw-open-"_s + QString::number(++raw) + u".db"_s);
        rawMs.push_back(bench::msOf([&] { rawOpenFresh(path); }));
        state.SetIterationTime(ms.back() / 1000);
    }
    state.counters["tables"] = double(allTableMetas().size());
    bench::checkRatio(state, "a fresh database file opened", bench::medianOf(ms),
        "the same tables and indexes created raw in a keyed file", bench::medianOf(rawMs), 1.5);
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
    // The baseline steps the same statement on the worker's own handle and times only
    // that, as a program with the connection on its own thread would.
    const auto raw = [&db, search] {
        return wait(db->run([search](DbConnection& c) {
            return bench::msOf([&] {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(c.handle(), search.toUtf8().constData(), -1, &st, nullptr);
                sqlite3_bind_text(st, 1, "%77%", 4, SQLITE_STATIC);
                sqlite3_step(st);
                benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
                sqlite3_finalize(st);
            });
        }));
    };
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        ms.push_back(bench::msOf([&] { benchmark::DoNotOptimize(wait(db->scalar(search, {u"%77%"_s}))); }));
        rawMs.push_back(raw());
        state.SetIterationTime(ms.back() / 1000);
    }
    bench::checkRatio(state, "product search over 100,000 at a page cache of " + std::to_string(state.range(0)) + " KiB",
        bench::medianOf(ms), "the same statement stepped raw on the worker's handle", bench::medianOf(rawMs), 1.25);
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

BENCHMARK(BM_CompanionInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_LiveQueryRedelivery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_UiWaitDuringLargeWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenFresh)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_RepeatedSearch)->Arg(2000)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(20)->UseManualTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
