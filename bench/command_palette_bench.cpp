// The command palette answers a keystroke (a new query over every permitted entry,
// the model reset that the list redraws from) well inside one frame (16 ms).
#include "core/access/access_control.h"
#include "core/navigation/command_palette_model.h"
#include "core/navigation/menu_registry.h"
#include "bench_main.h"
#include "bench_ratio.h"

#include <QApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// A decided profile with no permissions needed: every entry of the menu is offered.
AccessControl everyone()
{
    SessionProfile p;
    ModuleAccess m;
    return AccessControl(m, p);
}

void BM_PaletteKeystroke(benchmark::State& state)
{
    CommandPaletteModel model;
    auto items = CommandPaletteModel::itemsFor(buildMenu(), everyone());
    // At least 100 rows: the menu's own entries, repeated when it has fewer.
    const auto base = items;
    while (items.size() < 100)
        items += base;
    model.setItems(items);
    const QStringList typed{u"s"_s, u"sa"_s, u"sal"_s, u"sale"_s, u"sales"_s, u"বি"_s, u"বিক্র"_s, u""_s};
    qsizetype i = 0, j = 0;
    // The baseline: the same query matched against each entry's four labels with a plain
    // case-insensitive search, the matching entries' positions kept.
    bench::inTurns(state, "command palette keystroke", "a plain case-insensitive search of the labels", 2.0,
        [&] {
            model.setQuery(typed.at(i++ % typed.size()));
            benchmark::DoNotOptimize(model.rowCount());
        },
        [&] {
            const QString q = typed.at(j++ % typed.size()).trimmed();
            QList<int> kept;
            for (int k = 0; k < items.size(); ++k) {
                const PaletteItem& it = items[k];
                if (q.isEmpty() || it.labelBn.contains(q, Qt::CaseInsensitive) || it.labelEn.contains(q, Qt::CaseInsensitive)
                    || it.groupBn.contains(q, Qt::CaseInsensitive) || it.groupEn.contains(q, Qt::CaseInsensitive))
                    kept << k;
            }
            benchmark::DoNotOptimize(kept.size());
        });
    state.counters["rows"] = double(items.size());
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(10000);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QApplication>(argc, argv);
}
