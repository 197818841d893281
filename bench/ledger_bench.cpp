// The local ledger over the seeded book of 100,000 journal entries (bench_book.h).
// Run: ./bench/ledger_bench
// - one account's cash book for one month (at most 200 ms);
// - the balances of every account and the profit and loss from them;
// - the top products of a quarter.
#include "bench_book.h"
#include "bench_main.h"
#include "features/accounting/data/accounting_repository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

struct Env {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    double seedSeconds = 0;
    Env()
    {
        prepareBenchPlatform(dir.path());
        db = openFreshDatabase(1);
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db->run([](DbConnection& c) { seedBook(c); }));
        seedSeconds = double(t.nsecsElapsed()) / 1e9;
    }
};

Env& env()
{
    static Env e;
    return e;
}

void BM_CashBookOneMonth(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    const QDateTime from = bookStart().addMonths(6).startOfDay();
    const QDateTime to = bookStart().addMonths(7).addDays(-1).startOfDay();
    std::vector<double> ms;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const CashBookResult r = QCoro::waitFor(repo.getCashBook(u"1110"_s, from, to));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = r.lines.size();
        benchmark::DoNotOptimize(r.closing);
    }
    state.counters["rows"] = double(rows);
    state.counters["median_ms"] = medianOf(ms);
    state.counters["p95_ms"] = p95Of(ms);
    state.counters["limit_ms"] = 200;
    state.counters["book_seed_s"] = env().seedSeconds;
    if (p95Of(ms) > 200)
        state.SkipWithError("the cash book took longer than 200 ms");
}
BENCHMARK(BM_CashBookOneMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_AccountBalancesAndProfitLoss(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    for (auto _ : state) {
        const LocalProfitLoss pl = QCoro::waitFor(repo.getLocalProfitLoss());
        benchmark::DoNotOptimize(pl.netProfit());
    }
}
BENCHMARK(BM_AccountBalancesAndProfitLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_TopProductsOfAQuarter(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    const QDateTime from = bookStart().startOfDay();
    const QDateTime to = bookStart().addMonths(3).startOfDay();
    for (auto _ : state) {
        const auto top = QCoro::waitFor(repo.getTopProducts(from, to));
        benchmark::DoNotOptimize(top.size());
    }
}
BENCHMARK(BM_TopProductsOfAQuarter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
