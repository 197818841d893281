// Stock control in a real encrypted file: a 100-line adjustment recorded through the
// store (header, lines, stock changes, movements, outbox row in one transaction)
// beside the same rows written raw in one transaction, in the same run; and the
// movement list's filter over 200,000 movements, keystroke by keystroke, with the
// delivery that folds the searched texts once.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/database/generated/catalogue.g.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/providers/stock_provider.h"
#include "main.h"
#include "platform/platform.h"
#include "core/database/statement.h"
#include "bench_main.h"
#include "bench_wait.h"
#include "bench_ratio.h"
#include "bench_database.h"
#include "stock_raw_writes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kProducts = 100;
constexpr int kMovements = 200000;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct StockEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    StockEnv()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"stock"_s}; });
        auto fresh = std::make_unique<AppDatabase>();
        db = fresh.get();
        setDatabaseForTests(std::move(fresh));
        wait(db->ensureOpen());
        wait(db->transaction([](DbConnection& c) {
            for (int i = 1; i <= kProducts; ++i)
                c.execute(u"INSERT INTO products (id, name, current_stock, remote_id) VALUES (?, ?, 50, ?)"_s,
                    {i, u"পণ্য Product "_s + QString::number(i), u"p-"_s + QString::number(i)});
            for (int i = 0; i < kMovements; ++i) {
                const int p = 1 + i % kProducts;
                c.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, "
                          u"reference_no, quantity, stock_before, stock_after, date) VALUES (?, ?, ?, ?, ?, ?, 10, 9, ?)"_s,
                    {p, u"পণ্য Product "_s + QString::number(p), i % 3 ? u"out"_s : u"in"_s, i % 3 ? u"invoice"_s : u"grn"_s,
                        (i % 3 ? u"INV-"_s : u"GRN-"_s) + QString::number(100000 + i), 1 + i % 5, 1700000000 + i});
            }
        }));
    }
};

StockEnv& stockEnv()
{
    // Never destroyed: the database it installs is the process's to the end.
    static StockEnv* e = [] {
        auto* made = new StockEnv();
        bench::removeAtExit(made->dir.path());
        return made;
    }();
    return *e;
}

std::vector<StockAdjustmentItemsCompanion> hundredLines()
{
    std::vector<StockAdjustmentItemsCompanion> lines;
    for (int i = 1; i <= kProducts; ++i)
        lines.push_back(StockAdjustmentItemsCompanion::insert(
            0, i, u"পণ্য Product "_s + QString::number(i), 50, 1, i % 2 ? u"increase"_s : u"decrease"_s));
    return lines;
}

// A 100-line adjustment against the same rows as plain prepared statements in one
// transaction (stock_raw_writes.h), in turns.
void BM_Adjustment100Lines(benchmark::State& state)
{
    AppDatabase& db = *stockEnv().db;
    const auto lines = hundredLines();
    bench::measureAgainstRaw(
        state, "stock adjustment of 100 lines", 2.0,
        [&](int n) {
            const QString number = u"ADJ-B-"_s + QString::number(n);
            wait(db.run([&](DbConnection& c) {
                return StockRepository::createAdjustmentWithItems(c, StockAdjustmentsCompanion::insert(number, u"correction"_s), lines);
            }));
        },
        [&](int n) {
            const QString number = u"ADJ-R-"_s + QString::number(n);
            wait(db.transaction([&](DbConnection& c) { bench::rawAdjustmentWrites(c, number, kProducts); }));
        });
}

// The raw filter a hand-written list would run for a typed text: one LIKE statement
// over the movements' numbers and names, the matching ids read.
qsizetype rawMovementFilter(AppDatabase& db, const QString& text)
{
    return wait(db.run([like = u"%"_s + text + u"%"_s](DbConnection& c) {
        Statement st = c.prepare(u"SELECT id FROM stock_movements WHERE reference_no LIKE ?1 OR product_name LIKE ?1 "
                                 u"ORDER BY date DESC, id DESC"_s);
        st.bind(1, like);
        qsizetype n = 0;
        while (st.step())
            ++n;
        return n;
    }));
}

// Every movement read raw, newest first, the columns the list shows.
qsizetype rawMovementRead(AppDatabase& db)
{
    return wait(db.run([](DbConnection& c) {
        Statement st = c.prepare(u"SELECT id, product_id, product_name, movement_type, reference_type, reference_no, "
                                 u"quantity, stock_before, stock_after, date FROM stock_movements ORDER BY date DESC, id DESC"_s);
        qsizetype n = 0;
        while (st.step())
            n += st.value(2).toString().size() + st.value(5).toString().size();
        return n;
    }));
}

// A search typed letter by letter over the loaded list: the time of each keystroke.
void BM_MovementFilterKeystroke(benchmark::State& state)
{
    stockEnv();
    StockMovementListController ctl;
    bench::turnUntil([&] { return ctl.total() >= kMovements; });
    const QString typed = u"inv-1234"_s;
    int k = 0;
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        const QString text = typed.left(1 + k % typed.size());
        ++k;
        const auto start = std::chrono::steady_clock::now();
        ctl.search(text);
        benchmark::DoNotOptimize(ctl.count());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        rawMs.push_back(bench::msOf([&] { benchmark::DoNotOptimize(rawMovementFilter(*stockEnv().db, text)); }));
    }
    bench::checkRatio(state, "stock movement filter per keystroke, 200,000", bench::medianOf(ms), "the raw filter query",
        bench::medianOf(rawMs), 2.0);
}

// A new delivery of all movements folded on the interface thread: the texts are
// folded again, once, and the filter re-applied.
void BM_MovementDelivery(benchmark::State& state)
{
    stockEnv();
    StockMovementListController ctl;
    std::vector<StockMovement> rows = wait(stockEnv().db->select(StockMovementsTable(), u"ORDER BY date DESC, id DESC"_s));
    ctl.search(u"inv-12"_s);
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ctl.setRows(rows);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        rawMs.push_back(bench::msOf([&] { benchmark::DoNotOptimize(rawMovementRead(*stockEnv().db)); }));
    }
    bench::checkRatio(state, "stock movements folded on the interface thread, 200,000", bench::medianOf(ms),
        "every movement read raw", bench::medianOf(rawMs), 2.0);
}

// The delivery as it now comes: read and folded on the database's worker, so the
// interface thread takes the rows over and filters them (the figure above is the fold
// that it did itself before).
void BM_MovementDeliveryFolded(benchmark::State& state)
{
    stockEnv();
    StockMovementListController ctl;
    ctl.search(u"inv-12"_s);
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        // Read afresh each time, as a delivery comes: the rows it replaces are freed.
        FoldedMovements copy = wait(stockEnv().db->run(&StockRepository::foldedMovements));
        const auto start = std::chrono::steady_clock::now();
        ctl.setFolded(std::move(copy));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        rawMs.push_back(bench::msOf([&] { benchmark::DoNotOptimize(rawMovementRead(*stockEnv().db)); }));
    }
    // The interface thread's share only: a small part of reading the rows at all.
    bench::checkRatio(state, "stock movements taken over on the interface thread, 200,000", bench::medianOf(ms),
        "every movement read raw", bench::medianOf(rawMs), 0.25);
}

} // namespace

BENCHMARK(BM_Adjustment100Lines)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_MovementFilterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(32);
BENCHMARK(BM_MovementDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MovementDeliveryFolded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
