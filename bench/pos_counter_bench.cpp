// The counter on 100,000 active products in a real encrypted file: from the counter's
// controller made to its tiles ready for the first keystroke (the stream delivered and
// every name folded), and each keystroke's re-filter of the tiles, typed letter by
// letter, a new word after clearing, and a word that matches nothing.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/network/api_config.h"
#include "features/sales/data/counter_products.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "main.h"
#include "platform/platform.h"
#include "bench_main.h"
#include "bench_database.h"
#include "bench_wait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Times the counter's controller and product grid against plain SQL on one seeded database that
// the benchmarks share through posEnv(). The first call builds that database, so each benchmark
// calls it before its clock starts. Samples of the counter's work are kept in milliseconds beside
// samples of a raw query run in the same loop, and the two medians go to checkRatio with a ratio
// of 2.0. Start-up and reading report their own manual time, while the keystroke benchmark's
// useful figures are in its counters.
constexpr int kProducts = 100000;

// Twelve words, so product i is named by word i % 12: product 123 takes index 3 and becomes "Soap
// 123", which holds the typed text "soap 12". Changing the list's length or order changes what
// each search matches.
const QStringList kPosWords{u"চাল"_s, u"ডাল"_s, u"তেল"_s, u"Soap"_s, u"Shampoo"_s, u"Biscuit"_s, u"Tea"_s, u"Cotton"_s,
    u"শার্ট"_s, u"Rice"_s, u"Flour"_s, u"Sugar"_s};

struct PosEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    PosEnv()
    {
        // The directories, secure storage and preferences are replaced first, because opening the
        // database further down may use them.
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        ApiConfig::setServerUrl(u"http://127.0.0.1:9"_s);
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"counter"_s}; });
        auto fresh = std::make_unique<AppDatabase>();
        // The plain pointer is taken before the move, which leaves fresh empty; from then on the
        // environment uses the database without owning it.
        db = fresh.get();
        setDatabaseForTests(std::move(fresh));
        QCoro::waitFor(db->ensureOpen());
        // One transaction holds all 100,000 inserts, which spares a commit for each row.
        QCoro::waitFor(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kProducts; ++i) {
                const QString n = QString::number(i);
                ProductsCompanion r = ProductsCompanion::insert(kPosWords[i % kPosWords.size()] + u' ' + n);
                r.remoteId = u"p-"_s + n;
                r.sku = u"SKU-"_s + n;
                // Product 42 gets 890000000042: its number padded to nine digits after 890, so the
                // barcodes are distinct and equally long.
                r.barcode = u"890"_s + n.rightJustified(9, u'0');
                r.salePrice = 100.0 + i % 100;
                r.vatRate = 15.0;
                r.isSynced = true;
                c.insert(r);
            }
        }));
    }
};

PosEnv& posEnv()
{
    static PosEnv e;
    return e;
}

// Takes a copy because it sorts, leaving the caller's samples in the order taken. There must be at
// least one sample. With five, index 2 is the median; an even count gives the upper of the two
// middle values.
void putStats(benchmark::State& state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["worst_ms"] = samples.back();
}

// Both conditions count: loading must be over and the grid must hold all the seeded rows, or a
// sample could end before the tiles are there.
void waitReady(FastBillingController& ctl)
{
    bench::turnUntil([&] { return !ctl.loading() && ctl.grid()->rowCount() >= kProducts; });
}

// The baseline of the counter's start: the same columns of the active products read
// raw, each value taken out of its row, as a hand-written program would.
double rawCounterReadMs()
{
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(posEnv().db->run([](DbConnection& c) {
        // The unary plus keeps SQLite from using an index on is_active, which leaves it free to
        // walk the rows in id order.
        Statement st = c.prepare(u"SELECT id, remote_id, sku, barcode, name, sale_price, wholesale_price, vat_rate "
                                 "FROM products WHERE +is_active = 1 ORDER BY id"_s);
        qint64 n = 0;
        while (st.step())
            for (int k = 0; k < st.columnCount(); ++k)
                n += st.value(k).isValid();
        return n;
    }));
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_CounterReady(benchmark::State& state)
{
    posEnv();
    std::vector<double> samples, raw;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FastBillingController ctl;
        waitReady(ctl);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        // Google Benchmark takes seconds here. The raw read that follows is outside this time.
        state.SetIterationTime(ms / 1000);
        raw.push_back(rawCounterReadMs());
    }
    state.counters["first_ms"] = samples.front();
    putStats(state, samples);
    bench::checkRatio(state, "counter ready", bench::medianOf(samples), "the same rows read raw", bench::medianOf(raw), 2.0);
}
BENCHMARK(BM_CounterReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The counter's read alone, on the worker, and the folding of its names.
void BM_CounterReadOnly(benchmark::State& state)
{
    AppDatabase* db = posEnv().db;
    std::vector<double> samples, raw;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // This scan touches each name without building product objects. It has its own counter
        // and, with the restart after it, stays out of the sample.
        const qint64 n = QCoro::waitFor(db->run([](DbConnection& c) { return c.scalar(u"SELECT sum(length(name)) FROM products"_s).toLongLong(); }));
        state.counters["scan_ms"] = double(t.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(n);
        t.restart();
        double insideMs = 0;
        // insideMs can be captured by reference because waitFor holds this function until the
        // worker has finished. The difference between read_ms and inside_ms is the cost of handing
        // the work over and back.
        auto rows = QCoro::waitFor(db->run([&insideMs](DbConnection& c) {
            QElapsedTimer in;
            in.start();
            auto r = readCounterProducts(c);
            insideMs = double(in.nsecsElapsed()) / 1e6;
            return r;
        }));
        state.counters["inside_ms"] = insideMs;
        const double readMs = double(t.nsecsElapsed()) / 1e6;
        CounterProductGrid grid;
        // The grid is given a pointer, so rows is declared before it and outlives it.
        grid.setProducts(&rows);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.counters["read_ms"] = readMs;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        raw.push_back(rawCounterReadMs());
    }
    putStats(state, samples);
    bench::checkRatio(state, "counter read and grid filled", bench::medianOf(samples), "the same rows read raw",
        bench::medianOf(raw), 2.0);
}
BENCHMARK(BM_CounterReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Every keystroke of a few searches as typed, the box cleared between them.
void BM_CounterKeystroke(benchmark::State& state)
{
    posEnv();
    FastBillingController ctl;
    waitReady(ctl);
    const QStringList searches{u"soap 12"_s, u"তেল"_s, u"biscuit 9"_s, u"zzz"_s, u"t"_s};
    std::vector<double> samples, raw;
    for (auto _ : state) {
        for (const QString& word : searches) {
            // Each prefix is typed in turn: "soap 12" makes seven calls. The five searches make 23
            // prefixes and five clears, so one pass gives 28 counter samples but 23 raw ones, and
            // five passes give 140 and 115.
            for (int len = 1; len <= word.size(); ++len) {
                QElapsedTimer t;
                t.start();
                ctl.setSearchText(word.left(len));
                samples.push_back(double(t.nsecsElapsed()) / 1e6);
                // The baseline: the same text as one LIKE statement over the active
                // products' names, barcodes and SKUs, the matching ids read.
                t.restart();
                benchmark::DoNotOptimize(QCoro::waitFor(posEnv().db->run([like = u"%"_s + word.left(len) + u"%"_s](DbConnection& c) {
                    // ?1 stands in three places and is bound once, so the three columns are
                    // compared with the same pattern.
                    Statement st = c.prepare(u"SELECT id FROM products WHERE is_active = 1 AND (name LIKE ?1 OR barcode LIKE ?1 "
                                             u"OR sku LIKE ?1)"_s);
                    st.bind(1, like);
                    qint64 n = 0;
                    while (st.step())
                        ++n;
                    return n;
                })));
                raw.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            QElapsedTimer t;
            t.start();
            // Clearing is timed as a keystroke too, but has no raw query beside it.
            ctl.setSearchText(QString());
            samples.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["keystrokes"] = double(samples.size());
    putStats(state, samples);
    std::printf("counter keystroke, 95th percentile: %.2f ms (a frame at 60 Hz: 16.7 ms)\n", bench::p95Of(samples));
    bench::checkRatio(state, "counter keystroke, 100,000 products", bench::medianOf(samples), "the raw filter query",
        bench::medianOf(raw), 2.0);
}
BENCHMARK(BM_CounterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this when the application object is constructed, so it must be set first; the
    // benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv);
}
