// The bulk paste of the add serials screen: 5,000 pasted lines parsed, checked for
// duplicates and their IMEIs judged, as one save does before it sends (goal: under 50 ms).
#include "bench_main.h"
#include "features/electronics/data/electronics_models.h"

#include <QCoreApplication>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

QString benchPaste(int n)
{
    QStringList lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A third bare serials, a third "serial, IMEI", a third bare 15-digit IMEIs.
        const QString digits = u"35693803%1"_s.arg(i, 7, 10, QChar(u'0'));
        if (i % 3 == 0)
            lines << u"SN-%1"_s.arg(100000 + i);
        else if (i % 3 == 1)
            lines << u"SN-%1, %2"_s.arg(100000 + i).arg(digits);
        else
            lines << digits;
    }
    return lines.join(u"\r\n"_s);
}

void BM_ParseAndCheckPaste(benchmark::State& state)
{
    const QString text = benchPaste(int(state.range(0)));
    for (auto _ : state) {
        const auto units = brovan::parseBulkSerials(text);
        const auto refusal = brovan::refuseBatch(units);
        const int warnings = brovan::imeiWarningCount(units);
        benchmark::DoNotOptimize(refusal);
        benchmark::DoNotOptimize(warnings);
    }
}
BENCHMARK(BM_ParseAndCheckPaste)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
