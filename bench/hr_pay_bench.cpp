// The wage list's search as the screen runs it: 1,000 workers with Bengali names,
// folded once per delivery, then filtered on every keystroke of a typed query.
// Run: ./bench/hr_pay_bench
#include "features/hr/providers/hr_pay_controllers.h"

#include "bench_main.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_pay_bench {

QVariantList workers(int n)
{
    static const QString names[] = {u"রহিম"_s, u"করিম"_s, u"সালমা"_s, u"জাহানারা"_s, u"মোস্তফা"_s};
    QVariantList out;
    for (int i = 0; i < n; ++i)
        out << QVariantMap{{u"employeeId"_s, u"emp-%1"_s.arg(i)}, {u"name"_s, names[i % 5] + u" উদ্দিন %1"_s.arg(i)},
            {u"employeeNumber"_s, u"EMP-%1"_s.arg(1000 + i)}, {u"owed"_s, 1200.0 + i}, {u"advance"_s, 0.0},
            {u"payType"_s, u"daily"_s}};
    return out;
}

} // namespace hr_pay_bench
} // namespace brovan

// One delivery of the balances: fold every name and number.
static void BM_WageListFold(benchmark::State& state)
{
    const QVariantList all = hr_pay_bench::workers(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(WageBalanceController::foldWorkers(all).size());
}
BENCHMARK(BM_WageListFold)->Arg(1000)->Unit(benchmark::kMillisecond);

// One keystroke: the typed query so far filters the folded list (each iteration is
// one whole query typed letter by letter; the counter gives the time per keystroke).
static void BM_WageListKeystroke(benchmark::State& state)
{
    const QVariantList all = hr_pay_bench::workers(int(state.range(0)));
    const QStringList folded = WageBalanceController::foldWorkers(all);
    const QString typed = u"সালমা উদ্দিন 42"_s;
    qint64 kept = 0;
    for (auto _ : state) {
        for (qsizetype n = 1; n <= typed.size(); ++n)
            kept += WageBalanceController::filterWorkers(all, folded, typed.left(n)).size();
    }
    benchmark::DoNotOptimize(kept);
    // items_per_second: keystrokes filtered per second.
    state.SetItemsProcessed(state.iterations() * typed.size());
}
BENCHMARK(BM_WageListKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
