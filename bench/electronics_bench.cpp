// The bulk paste of the add serials screen: 5,000 pasted lines parsed, checked for
// duplicates and their IMEIs judged, as one save does before it sends (goal: under 50 ms).
#include "bench_main.h"
#include "bench_ratio.h"
#include "features/electronics/data/electronics_models.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>
#include <algorithm>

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

// The baseline: the same paste split by hand into lines and parts, each part trimmed,
// duplicates found through a set and each 15-digit IMEI's check digit tested.
int plainCheck(const QString& text)
{
    QSet<QString> seen;
    int problems = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        for (const QStringView part : trimmed.split(u',')) {
            const QString p = part.trimmed().toString();
            if (seen.contains(p))
                ++problems;
            seen.insert(p);
            if (p.size() == 15 && std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); })) {
                int sum = 0;
                for (int i = 0; i < 15; ++i) {
                    int d = p[i].digitValue();
                    if (i % 2)
                        d = d * 2 > 9 ? d * 2 - 9 : d * 2;
                    sum += d;
                }
                problems += sum % 10 != 0;
            }
        }
    }
    return problems;
}

void BM_ParseAndCheckPaste(benchmark::State& state)
{
    const QString text = benchPaste(int(state.range(0)));
    brovan::bench::inTurns(state, "serial paste parsed and checked, 5,000 lines", "a hand-written split, set and check digit", 2.0,
        [&] {
            const auto units = brovan::parseBulkSerials(text);
            const auto refusal = brovan::refuseBatch(units);
            const int warnings = brovan::imeiWarningCount(units);
            benchmark::DoNotOptimize(refusal);
            benchmark::DoNotOptimize(warnings);
        },
        [&] { benchmark::DoNotOptimize(plainCheck(text)); });
}
BENCHMARK(BM_ParseAndCheckPaste)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
