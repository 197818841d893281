// Speed of the local database core on real encrypted files: companion inserts against
// raw prepared inserts, live query re-delivery, the UI thread's longest wait during a
// large write, opening a fresh file, and repeated searches at two page-cache sizes.
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/database/generated/system.g.h"
#include "core/database/live_list_model.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kRows = 100000;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct Env {
    QTemporaryDir dir;
    std::shared_ptr<MemorySecureStorage> secrets = std::make_shared<MemorySecureStorage>();
    int n = 0;
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(secrets);
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
    }
    // A new scope, so a new file, for each database.
    std::unique_ptr<AppDatabase> fresh()
    {
        const QString tenant = u"bench-"_s + QString::number(++n);
        setDbScopeInputsSource([tenant] { return DbScopeInputs{u"https://bench.test/api"_s, tenant}; });
        auto db = std::make_unique<AppDatabase>();
        wait(db->ensureOpen());
        return db;
    }
};

Env& env()
{
    static Env e;
    return e;
}

AttachmentsCompanion row(int i)
{
    return AttachmentsCompanion::insert(u"Product"_s, QString::number(i),
        {.remoteId = u"rid-"_s + QString::number(i), .fileName = u"পণ্য "_s + QString::number(i) + u".jpg"_s,
            .fileUrl = u"https://cdn.test/p/"_s + QString::number(i), .mimeType = u"image/jpeg"_s,
            .fileSize = qint64(1000 + i), .note = u"note"_s});
}

void BM_CompanionInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh();
        state.ResumeTiming();
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kRows; ++i)
                c.insert(row(i));
        }));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RawInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto db = env().fresh();
        state.ResumeTiming();
        wait(db->run([](DbConnection& c) {
            sqlite3* h = c.handle();
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h,
                "INSERT INTO attachments (remote_id, entity_type, entity_id, file_name, file_url, mime_type, "
                "file_size, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                -1, &st, nullptr);
            for (int i = 0; i < kRows; ++i) {
                const QByteArray rid = "rid-" + QByteArray::number(i), id = QByteArray::number(i);
                const QByteArray name = QString(u"পণ্য "_s + QString::number(i) + u".jpg"_s).toUtf8();
                const QByteArray url = "https://cdn.test/p/" + id;
                sqlite3_bind_text(st, 1, rid.constData(), int(rid.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, "Product", 7, SQLITE_STATIC);
                sqlite3_bind_text(st, 3, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 5, url.constData(), int(url.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 6, "image/jpeg", 10, SQLITE_STATIC);
                sqlite3_bind_int64(st, 7, 1000 + i);
                sqlite3_bind_text(st, 8, "note", 4, SQLITE_STATIC);
                sqlite3_step(st);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }));
    }
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// From a commit to the live query's new rows on the owning thread, 1,000 rows watched,
// with (argument 1) or without a list model bound to it. The commit time is taken on the
// worker right after the statement, so the figure holds everything the user waits for.
void BM_LiveQueryRedelivery(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto db = env().fresh();
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < 1000; ++i)
            c.insert(row(i));
    }));
    auto* q = db->watch(db->attachments(), u"ORDER BY id"_s);
    LiveListModel model;
    if (state.range(0))
        model.bind(q);
    while (!q->isReady())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::atomic<Clock::rep> committed{0};
    Clock::time_point delivered;
    bool got = false;
    QObject::connect(q, &LiveQueryBase::changed, [&] {
        delivered = Clock::now();
        got = true;
    });
    double worst = 0;
    int i = 0;
    for (auto _ : state) {
        got = false;
        const QString note = u"n"_s + QString::number(++i);
        wait(db->run([&committed, note](DbConnection& c) {
            c.update(AttachmentsCompanion{.note = note}, u"id = 1"_s);
            committed = Clock::now().time_since_epoch().count();
        }));
        while (!got)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        const double ms
            = std::chrono::duration<double, std::milli>(delivered - Clock::time_point(Clock::duration(committed.load())))
                  .count();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["worst_ms"] = worst;
    delete q;
}

// The UI thread's longest gap between timer ticks while 100,000 rows are written.
void BM_UiWaitDuringLargeWrite(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = env().fresh();
        QTimer tick;
        tick.setInterval(1);
        QElapsedTimer gap;
        qint64 worst = 0;
        gap.start();
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.restart());
        });
        tick.start();
        gap.restart();
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kRows; ++i)
                c.insert(row(i));
        }));
        state.counters["worst_gap_ms"] = double(worst);
    }
}

// A fresh file: key, schema, indexes, seeds.
void BM_OpenFresh(benchmark::State& state)
{
    for (auto _ : state) {
        auto db = env().fresh();
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}

// A LIKE search over 100,000 rows, repeated, at the cache size given in KiB.
void BM_RepeatedSearch(benchmark::State& state)
{
    auto db = env().fresh();
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < kRows; ++i)
            c.insert(row(i));
    }));
    wait(db->execute(u"PRAGMA cache_size = -"_s + QString::number(state.range(0))));
    wait(db->scalar(u"SELECT count(*) FROM attachments WHERE file_name LIKE ?"_s, {u"%99%"_s}));
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(db->scalar(u"SELECT count(*) FROM attachments WHERE file_name LIKE ?"_s, {u"%77%"_s})));
    const qint64 pages = wait(db->scalar(u"PRAGMA page_count"_s)).toLongLong();
    const qint64 pageSize = wait(db->scalar(u"PRAGMA page_size"_s)).toLongLong();
    state.counters["file_MiB"] = double(pages * pageSize) / (1 << 20);
}

} // namespace

BENCHMARK(BM_RawInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CompanionInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LiveQueryRedelivery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_UiWaitDuringLargeWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFresh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RepeatedSearch)->Arg(2000)->Arg(65536)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
