// The wage list's search as the screen runs it: 1,000 workers with Bengali names,
// folded once per delivery, then filtered on every keystroke of a typed query.
// Run: ./bench/hr_pay_bench
#include "features/hr/providers/wage_balance_controller.h"

#include "bench_main.h"
#include "bench_ratio.h"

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
// The baseline of both: the same texts read from the rows and folded with a plain
// toLower, and the typed query matched with a plain case-insensitive search of each
// worker's name and number.
static QStringList plainFold(const QVariantList& all)
{
    QStringList out;
    out.reserve(all.size());
    for (const QVariant& v : all) {
        const QVariantMap m = v.toMap();
        out << (m.value(u"name"_s).toString() + u' ' + m.value(u"employeeNumber"_s).toString()).toLower();
    }
    return out;
}

// One delivery of the balances: fold every name and number.
static void BM_WageListFold(benchmark::State& state)
{
    const QVariantList all = hr_pay_bench::workers(int(state.range(0)));
    bench::inTurns(state, "wage list folded, 1,000 workers", "the same texts folded with a plain toLower", 2.0,
        [&] { benchmark::DoNotOptimize(WageBalanceController::foldWorkers(all).size()); },
        [&] { benchmark::DoNotOptimize(plainFold(all).size()); });
}
BENCHMARK(BM_WageListFold)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(500);

// One keystroke: the typed query so far filters the folded list (each iteration is
// one whole query typed letter by letter).
static void BM_WageListKeystroke(benchmark::State& state)
{
    const QVariantList all = hr_pay_bench::workers(int(state.range(0)));
    const QStringList folded = WageBalanceController::foldWorkers(all);
    const QString typed = u"সালমা উদ্দিন 42"_s;
    bench::inTurns(state, "wage list, a query typed letter by letter", "a plain case-insensitive search per letter", 2.0,
        [&] {
            qint64 kept = 0;
            for (qsizetype n = 1; n <= typed.size(); ++n)
                kept += WageBalanceController::filterWorkers(all, folded, typed.left(n)).size();
            benchmark::DoNotOptimize(kept);
        },
        [&] {
            qint64 kept = 0;
            for (qsizetype n = 1; n <= typed.size(); ++n) {
                const QString q = typed.left(n).trimmed();
                QVariantList rows;
                for (const QVariant& v : all) {
                    const QVariantMap m = v.toMap();
                    if (m.value(u"name"_s).toString().contains(q, Qt::CaseInsensitive)
                        || m.value(u"employeeNumber"_s).toString().contains(q, Qt::CaseInsensitive))
                        rows << v;
                }
                kept += rows.size();
            }
            benchmark::DoNotOptimize(kept);
        });
}
BENCHMARK(BM_WageListKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(150);

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
