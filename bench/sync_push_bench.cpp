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
#include "core/database/statement.h"
#include "bench_main.h"
#include "bench_ratio.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>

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

// The baseline: what a hand-written client does for the same rows: each outbox row read,
// its payload posted with a bare QNetworkAccessManager to the same server, the answer
// parsed and the row marked synced, one by one.
void rawPush(AppDatabase& db, QNetworkAccessManager& net, const QUrl& url)
{
    struct Row {
        qint64 id;
        QByteArray payload;
    };
    const auto rows = QCoro::waitFor(db.run([](DbConnection& c) {
        std::vector<Row> out;
        Statement st = c.prepare(u"SELECT id, payload FROM sync_queues WHERE is_synced = 0 ORDER BY id"_s);
        while (st.step())
            out.push_back({st.value(0).toLongLong(), st.value(1).toString().toUtf8()});
        return out;
    }));
    for (const Row& row : rows) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        QNetworkReply* reply = net.post(request, row.payload);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        benchmark::DoNotOptimize(answer.size());
        QCoro::waitFor(db.run([id = row.id](DbConnection& c) {
            c.execute(u"UPDATE sync_queues SET is_synced = 1, status = 'synced' WHERE id = ?"_s, {id});
            return 0;
        }));
    }
}

void BM_Push500(benchmark::State& state)
{
    QNetworkAccessManager net;
    const QUrl url(env().server.baseUrl() + u"/inventory/products"_s);
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh(500);
        auto rawDb = env().fresh(500);
        SyncService service(*db, ApiClient::instance());
        state.ResumeTiming();
        const double through = brovan::bench::msOf([&] {
            const SyncResult r = QCoro::waitFor(service.processPendingQueue());
            if (r.count != 500)
                state.SkipWithError("not every row was pushed");
        });
        ms.push_back(through);
        rawMs.push_back(brovan::bench::msOf([&] { rawPush(*rawDb, net, url); }));
    }
    state.counters["rows/s"] = benchmark::Counter(500.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    brovan::bench::checkRatio(state, "500 outbox rows pushed", brovan::bench::medianOf(ms),
        "the same posts from a bare client, each row marked", brovan::bench::medianOf(rawMs), 2.0);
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
    // The baseline: the outbox read raw, each row's wait compared with the clock.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    brovan::bench::inTurns(state, "back-off run over 1,000 waiting rows", "the outbox read raw", 2.0,
        [&] {
            const SyncResult r = QCoro::waitFor(service.processPendingQueue());
            if (r.count != 0 || r.failed != 0)
                state.SkipWithError("a row in back-off was attempted");
        },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(db->run([now](DbConnection& c) {
                Statement st = c.prepare(u"SELECT id, entity_type, operation, payload, retry_count, created_at FROM sync_queues "
                                         u"WHERE is_synced = 0 ORDER BY id"_s);
                int due = 0;
                while (st.step())
                    due += st.value(5).toLongLong() + (qint64(1) << std::min(10, st.value(4).toInt())) < now;
                return due;
            })));
        });
    QCoreApplication::processEvents();
    state.counters["writes"] = writes;
    // The run's one trip to the database worker (the outbox read), as the baseline's: what
    // the trip alone costs at this load, an empty job there and back.
    std::vector<double> hops;
    for (int i = 0; i < 20; ++i)
        hops.push_back(brovan::bench::msOf([&] { QCoro::waitFor(db->run([](DbConnection&) { return 0; })); }));
    state.counters["hop_ms"] = brovan::bench::medianOf(hops);
    std::printf("a trip to the database worker and back (the run makes one): %.3f ms (median of 20)\n",
        brovan::bench::medianOf(hops));
}

} // namespace

BENCHMARK(BM_Push500)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BackoffRun1000)->Unit(benchmark::kMicrosecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
