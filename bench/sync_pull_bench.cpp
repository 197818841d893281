// Speed of bringing the server's data home over real HTTP on the loopback stand-in:
// a first-time seed of 100,000 rows from the export (download, parse, order, apply in
// slices of 500), then 100 change-log pages of 500 rows (each page one request and one
// transaction with its cursor), each beside raw inserts of the same rows' final values
// in slices of 500 into a fresh file of the same schema, measured in the same run. The
// UI thread's longest wait between two timer ticks is watched meanwhile, with the
// processor time the UI thread itself spent inside its busiest stretch.
#include "bench_database.h"
#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/sync/pull/change_log_sync.h"
#include "support/sync_stand_in.h"
#include "support/test_platform.h"
#include "support/test_server.h"
#include "sync_bench_rows.h"
#include "bench_main.h"

#include <QDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

constexpr int seedRows = 100000;
constexpr int pageRows = 100 * 500;

// QCoro::waitFor never returns from a task that throws: the failure is caught inside.
template <class T>
QCoro::Task<std::optional<T>> caught(QCoro::Task<T> task)
{
    std::optional<T> out;
    try {
        out = co_await std::move(task);
    } catch (const std::exception& e) {
        qWarning("pull failed: %s", e.what());
    }
    co_return out;
}

struct Env {
    test::TestPlatform platform;
    test::TestServer server;
    test::SyncStandIn standIn{server};
    int n = 0;
    Env()
    {
        QDir().mkpath(platform.directories().documents());
        ApiConfig::setServerUrl(server.baseUrl());
        QCoro::waitFor(TokenStore::save(u"acc-1"_s, u"a@b.co"_s, u"Bench"_s, u"ref-1"_s, u"shop"_s));
    }
    std::unique_ptr<AppDatabase> fresh() { return openFreshDatabase(++n); }
};

double rawSeconds(Env& env, const std::vector<BenchRow>& rows)
{
    auto db = env.fresh();
    std::vector<std::vector<Raw>> slices;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i % 500 == 0)
            slices.emplace_back();
        slices.back().push_back(rows[i].raw);
    }
    QElapsedTimer t;
    t.start();
    for (const auto& slice : slices)
        QCoro::waitFor(db->transaction([&slice](DbConnection& c) { insertRaw(c, slice); }));
    return double(t.nsecsElapsed()) / 1e9;
}

void BM_SeedAndPagesBesideRawInserts(benchmark::State& state)
{
    Env env;
    const qint64 idleNs = idleGapNs();
    const std::vector<BenchRow> seed = benchRows(seedRows, 1);
    const std::vector<BenchRow> paged = benchRows(pageRows, seedRows + 1);
    const auto serve = [&env](const std::vector<BenchRow>& rows) {
        for (const BenchRow& b : rows)
            env.standIn.putRow(b.table.toStdString(), b.row.value(u"id"_s).toString().toStdString(), b.row);
    };
    // One sync run under the watch: its time, its longest wait and its busiest stretch.
    struct Run {
        double seconds = 0;
        qint64 gap = 0;
        qint64 busy = 0;
    };
    const auto measure = [&state](ChangeLogSync& sync, int expected, const char* shortfall) {
        GapWatch gap;
        QElapsedTimer t;
        t.start();
        const auto out = QCoro::waitFor(caught(sync.run()));
        const Run run{double(t.nsecsElapsed()) / 1e9, gap.worst, gap.worstBusy};
        if (!out || out->count != expected)
            state.SkipWithError(shortfall);
        return run;
    };
    serve(seed);
    Run seeding, paging;
    for (auto _ : state) {
        auto db = env.fresh();
        ChangeLogSync sync(*db, ApiClient::instance(), coreChangeAppliers());
        seeding = measure(sync, seedRows, "the seed did not apply every row");
        serve(paged);
        paging = measure(sync, pageRows, "the pages did not apply every row");
    }
    const double rawSeed = rawSeconds(env, seed);
    const double rawPages = rawSeconds(env, paged);
    state.counters["seed_rows/s"] = seedRows / seeding.seconds;
    state.counters["seed_raw_rows/s"] = seedRows / rawSeed;
    state.counters["seed_vs_raw_%"] = 100.0 * rawSeed / seeding.seconds;
    state.counters["pages_rows/s"] = pageRows / paging.seconds;
    state.counters["pages_raw_rows/s"] = pageRows / rawPages;
    state.counters["pages_vs_raw_%"] = 100.0 * rawPages / paging.seconds;
    state.counters["ui_max_gap_seed_ms"] = double(seeding.gap) / 1e6;
    state.counters["ui_max_gap_pages_ms"] = double(paging.gap) / 1e6;
    state.counters["ui_max_busy_seed_ms"] = double(seeding.busy) / 1e6;
    state.counters["ui_max_busy_pages_ms"] = double(paging.busy) / 1e6;
    state.counters["ui_idle_max_gap_ms"] = double(idleNs) / 1e6;
    // Each run does more than the raw inserts (the request, the parse, the order of the
    // tables, the cursor): at least 40 % of their speed.
    checkRatio(state, "first seed of 100,000 rows", seeding.seconds * 1e3, "raw inserts of the same rows", rawSeed * 1e3, 2.5);
    checkRatio(state, "100 change-log pages of 500 rows", paging.seconds * 1e3, "raw inserts of the same rows",
        rawPages * 1e3, 2.5);
}

} // namespace

BENCHMARK(BM_SeedAndPagesBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
