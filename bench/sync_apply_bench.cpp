// Speed of applying the change log: 100 pages of 500 changes (products, contacts, sales
// invoices and leads, as the server sends them, snake-case keys and text numbers), each
// page in one transaction on the database worker, beside raw inserts of the same rows
// (their final column values, prepared statements, one transaction per page) into a
// fresh file of the same schema in the same run. The UI thread's longest wait between
// two timer ticks is watched meanwhile.
#include "bench_database.h"
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/sync/apply/change_applier_registry.h"
#include "platform/platform.h"
#include "sync_bench_rows.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

constexpr int pages = 100;
constexpr int pageSize = 500;

struct Page {
    std::vector<QJsonObject> changes;
    std::vector<Raw> raw;
};

std::vector<Page> makePages()
{
    std::vector<Page> out(pages);
    const std::vector<BenchRow> rows = benchRows(pages * pageSize, 100000);
    for (size_t n = 0; n < rows.size(); ++n) {
        Page& page = out[n / pageSize];
        page.changes.push_back(changeOf(rows[n]));
        page.raw.push_back(rows[n].raw);
    }
    return out;
}

struct Env {
    QTemporaryDir dir;
    int n = 0;
    std::vector<Page> data = makePages();
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
    }
    std::unique_ptr<AppDatabase> fresh() { return openFreshDatabase(++n); }
};

Env& env()
{
    static Env e;
    return e;
}

void BM_ApplyPagesBesideRawInserts(benchmark::State& state)
{
    const ChangeApplierRegistry registry = coreChangeAppliers();
    double applySeconds = 0;
    double rawSeconds = 0;
    qint64 worstGapNs = 0;
    qint64 worstBusyNs = 0;
    // The same watch over an idle second: what the machine's scheduling alone costs.
    const qint64 idleNs = idleGapNs();
    for (auto _ : state) {
        auto applied = env().fresh();
        auto raw = env().fresh();
        GapWatch gap;
        QElapsedTimer t;
        t.start();
        size_t failures = 0;
        for (const Page& page : env().data)
            failures += QCoro::waitFor(applied->transaction([&registry, &page](DbConnection& c) {
                return applyChanges(c, registry, page.changes);
            })).size();
        applySeconds += double(t.nsecsElapsed()) / 1e9;
        worstGapNs = std::max(worstGapNs, gap.worst);
        worstBusyNs = std::max(worstBusyNs, gap.worstBusy);
        if (failures)
            state.SkipWithError("a change failed");

        t.restart();
        for (const Page& page : env().data)
            QCoro::waitFor(raw->transaction([&page](DbConnection& c) { insertRaw(c, page.raw); }));
        rawSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    const double rows = double(pages * pageSize) * double(state.iterations());
    state.counters["apply_rows/s"] = rows / applySeconds;
    state.counters["raw_rows/s"] = rows / rawSeconds;
    state.counters["apply_vs_raw_%"] = 100.0 * rawSeconds / applySeconds;
    state.counters["ui_max_gap_ms"] = double(worstGapNs) / 1e6;
    state.counters["ui_max_busy_ms"] = double(worstBusyNs) / 1e6;
    state.counters["ui_idle_max_gap_ms"] = double(idleNs) / 1e6;
}

} // namespace

BENCHMARK(BM_ApplyPagesBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
