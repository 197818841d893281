// Speed of the outbox push against the loopback stand-in of the company server:
// 500 rows sent one by one (request, write-back transaction, "synced" mark), and a run
// over 1,000 rows that all wait in back-off (one read of the outbox, no writes).
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_service.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

struct Env {
    QTemporaryDir dir;
    test::TestServer server;
    test::SyncStandIn standIn{server};
    int n = 0;
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        ApiConfig::setServerUrl(server.baseUrl());
    }
    std::unique_ptr<AppDatabase> fresh(int rows)
    {
        const QString tenant = u"bench-"_s + QString::number(++n);
        setDbScopeInputsSource([tenant] { return DbScopeInputs{u"https://bench.test/api"_s, tenant}; });
        auto db = std::make_unique<AppDatabase>();
        QCoro::waitFor(db->transaction([rows](DbConnection& c) {
            for (int i = 1; i <= rows; ++i)
                SyncHelpers::enqueueCreate(c, u"Product"_s, i, {{u"name"_s, u"Product "_s + QString::number(i)}, {u"salePrice"_s, 10.5}});
        }));
        return db;
    }
};

Env& env()
{
    static Env e;
    return e;
}

void BM_Push500(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh(500);
        SyncService service(*db, ApiClient::instance());
        state.ResumeTiming();
        const SyncResult r = QCoro::waitFor(service.processPendingQueue());
        if (r.count != 500)
            state.SkipWithError("not every row was pushed");
    }
    state.counters["rows/s"] = benchmark::Counter(500.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BackoffRun1000(benchmark::State& state)
{
    auto db = env().fresh(1000);
    // A clock that stands still: the first run over 1,000 failing rows takes longer than
    // the first back-off of 2 s, which must not run out while the runs are measured.
    Platform::setClock(std::make_shared<FakeClock>(QDateTime::currentDateTimeUtc()));
    SyncService service(*db, ApiClient::instance());
    env().standIn.inject({"POST", "", 503, QJsonObject{}, 0, false, 1000});
    QCoro::waitFor(service.processPendingQueue()); // every row now waits 2 s
    int writes = 0;
    QObject::connect(db.get(), &AppDatabase::tablesChanged, [&writes] { ++writes; });
    for (auto _ : state) {
        const SyncResult r = QCoro::waitFor(service.processPendingQueue());
        if (r.count != 0 || r.failed != 0)
            state.SkipWithError("a row in back-off was attempted");
    }
    QCoreApplication::processEvents();
    state.counters["writes"] = writes;
}

} // namespace

BENCHMARK(BM_Push500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BackoffRun1000)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
