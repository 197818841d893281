// The command palette answers a keystroke (a new query over every permitted entry,
// the model reset that the list redraws from) well inside one frame (16 ms).
#include "core/access/access_control.h"
#include "core/navigation/command_palette_model.h"
#include "core/navigation/menu_registry.h"
#include "bench_main.h"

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
    qsizetype i = 0;
    for (auto _ : state) {
        model.setQuery(typed.at(i++ % typed.size()));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["rows"] = double(items.size());
}
BENCHMARK(BM_PaletteKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QApplication>(argc, argv);
}
