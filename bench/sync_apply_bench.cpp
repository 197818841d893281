// Speed of applying the change log: 100 pages of 500 changes (products, contacts, sales
// invoices and leads, as the server sends them, snake-case keys and text numbers), each
// page in one transaction on the database worker, beside raw inserts of the same rows
// (their final column values, prepared statements, one transaction per page) into a
// fresh file of the same schema in the same run. The UI thread's longest wait between
// two timer ticks is watched meanwhile. The process is prepared as the program prepares it.
#include "bench_database.h"
#include "bench_ratio.h"
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "core/sync/apply/change_applier_registry.h"
#include "features/hr/data/hr_advanced_upserts.h"
#include "features/hr/data/hr_local_upserts.h"
#include "main.h"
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

// Together with pageSize this makes 100 * 500 = 50,000 rows. The row rates and the share of each
// kind of row follow from these two numbers.
constexpr int pages = 100;
constexpr int pageSize = 500;

// One page in two forms: changes[i] and raw[i] come from the same row, so both sides of the
// comparison write the same data in the same order.
struct Page {
    std::vector<QJsonObject> changes;
    std::vector<Raw> raw;
};

// Cuts one run of rows with ids 100000 to 149999 into pages by whole division: row 499 falls in
// page 0, row 500 in page 1. The kind turns every four rows, so a page holds 125 of each.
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

// What the benchmarks share: a temporary directory, the platform set up inside it, and the pages.
// The directory is removed with this object, so it has to outlive the databases opened under it.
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
    // The counter goes up with each call and runs on across the benchmarks, so no two databases
    // get the same number.
    std::unique_ptr<AppDatabase> fresh() { return openFreshDatabase(++n); }
};

// Built at the first call, not before main, so the process is already prepared by then. The
// benchmarks make that call before they start a clock, which keeps building the 50,000 rows out of
// the measured time.
Env& env()
{
    static Env e;
    return e;
}

void BM_ApplyPagesBesideRawInserts(benchmark::State& state)
{
    const ChangeApplierRegistry registry = coreChangeAppliers();
    // The seconds add up over the iterations and are divided by their number at the end, while the
    // two worst values keep the maximum over all of them.
    double applySeconds = 0;
    double rawSeconds = 0;
    qint64 worstGapNs = 0;
    qint64 worstBusyNs = 0;
    // The same watch over an idle second: what the machine's scheduling alone costs.
    const qint64 idleNs = idleGapNs();
    for (auto _ : state) {
        // Both files are new in each iteration: the ids are the same every time, so a file used
        // again would already hold the rows.
        auto applied = env().fresh();
        auto raw = env().fresh();
        // Its timer belongs to this thread and ticks because QCoro::waitFor keeps the event loop
        // running while the worker applies a page.
        GapWatch gap;
        QElapsedTimer t;
        t.start();
        size_t failures = 0;
        // One transaction per page, awaited before the next one starts. That wait is also what
        // lets the lambda capture the registry and the page by reference.
        for (const Page& page : env().data)
            failures += QCoro::waitFor(applied->transaction([&registry, &page](DbConnection& c) {
                return applyChanges(c, registry, page.changes);
            })).size();
        applySeconds += double(t.nsecsElapsed()) / 1e9;
        // Read before the raw inserts start, so the reported waits belong to the applying alone.
        worstGapNs = std::max(worstGapNs, gap.worst);
        worstBusyNs = std::max(worstBusyNs, gap.worstBusy);
        // A page that left changes out would look faster than it is, so a single failure marks the
        // whole run as an error.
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
    // Raw time over apply time: 1 s of raw inserts against 2 s of applying gives 50 %. The factor
    // 2.5 passed to checkRatio below is the same measure turned round, 100 / 2.5 = 40 %.
    state.counters["apply_vs_raw_%"] = 100.0 * rawSeconds / applySeconds;
    state.counters["ui_max_gap_ms"] = double(worstGapNs) / 1e6;
    state.counters["ui_max_busy_ms"] = double(worstBusyNs) / 1e6;
    state.counters["ui_idle_max_gap_ms"] = double(idleNs) / 1e6;
    // Applying does more than inserting (the keys mapped, the rows looked up, the
    // conflicts decided): at least 40 % of the raw inserts' speed.
    brovan::bench::checkRatio(state, "100 change-log pages of 500 applied", applySeconds * 1e3 / double(state.iterations()),
        "raw inserts of the same rows", rawSeconds * 1e3 / double(state.iterations()), 2.5);
}

// The staff tables: 10,000 change-log rows (attendance of 100 employees, wage entries
// and reviews, through the HR column maps) applied in pages of 500, beside raw inserts
// of their final values; and a 2,000-entry wage ledger answer mirrored as a ledger
// refresh writes it (chunks of 600), beside raw inserts of the same entries.
struct HrData {
    std::vector<QJsonObject> employees;
    std::vector<Raw> employeesRaw;
    // pages[i] and raw[i] hold the same 500 rows in the same order. The employees are kept apart
    // because both sides need them in place before the clock starts.
    std::vector<std::vector<QJsonObject>> pages;
    std::vector<std::vector<Raw>> raw;
    QList<QJsonObject> ledger;
    std::vector<Raw> ledgerRaw;
};

HrData makeHr()
{
    HrData d;
    const QDateTime day0 = QDate(2026, 1, 1).startOfDay();
    for (int e = 0; e < 100; ++e) {
        const QString id = u"emp-"_s + QString::number(e);
        const QJsonObject row{{u"id"_s, id}, {u"full_name"_s, u"Worker "_s + QString::number(e)},
            {u"employee_number"_s, u"E-"_s + QString::number(e)}, {u"join_date"_s, u"2025-01-01"_s}};
        d.employees.push_back(QJsonObject{{u"table"_s, u"employees"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, id}, {u"row"_s, row}});
        d.employeesRaw.push_back(Raw{u"employees"_s, {{u"remote_id"_s, id}, {u"full_name"_s, row.value(u"full_name"_s).toString()},
            {u"employee_number"_s, row.value(u"employee_number"_s).toString()}, {u"join_date"_s, day0.toSecsSinceEpoch()},
            {u"is_synced"_s, 1}}});
    }
    std::vector<QJsonObject> page;
    std::vector<Raw> raw;
    for (int n = 0; n < 10000; ++n) {
        // The employee comes from n % 100 and the attendance day from n / 100, so no employee gets
        // the same day twice: n = 1234 is emp-34 on 13 January, n = 1334 is emp-34 a day later.
        const int e = n % 100;
        const QString id = u"h-"_s + QString::number(n);
        const QString emp = u"emp-"_s + QString::number(e);
        QJsonObject row;
        QString table;
        Raw r;
        // The last digit of n picks the table: 0 to 5 attendance, 6 to 8 wage entries, 9 reviews,
        // which makes 6,000, 3,000 and 1,000 rows, mixed in the same proportion on every page.
        if (n % 10 < 6) {
            table = u"attendance"_s;
            const QDate date = QDate(2026, 1, 1).addDays(n / 100);
            row = {{u"id"_s, id}, {u"employee_id"_s, emp}, {u"date"_s, date.toString(Qt::ISODate)},
                {u"status"_s, u"present"_s}, {u"check_in"_s, u"09:00"_s}};
            // The change names its employee by server id, the raw row by the number e + 1. This
            // counts on the employees having gone into an empty table in order, emp-0 first.
            r = Raw{u"attendances"_s, {{u"remote_id"_s, id}, {u"employee_id"_s, e + 1}, {u"date"_s, date.startOfDay().toSecsSinceEpoch()},
                {u"status"_s, u"present"_s}, {u"check_in"_s, u"09:00"_s}, {u"is_synced"_s, 1}}};
        } else if (n % 10 < 9) {
            table = u"employee_ledger_entries"_s;
            row = {{u"id"_s, id}, {u"employee_id"_s, emp}, {u"type"_s, u"earning"_s}, {u"entry_date"_s, u"2026-01-02"_s},
                {u"amount"_s, u"600.50"_s}, {u"units"_s, 1}, {u"rate"_s, 600.5}};
            r = Raw{u"employee_ledger_entries"_s, {{u"remote_id"_s, id}, {u"employee_id"_s, e + 1}, {u"type"_s, u"earning"_s},
                {u"entry_date"_s, day0.addDays(1).toSecsSinceEpoch()}, {u"amount"_s, 600.5}, {u"units"_s, 1.0},
                {u"rate"_s, 600.5}, {u"is_synced"_s, 1}}};
        } else {
            table = u"performance_reviews"_s;
            row = {{u"id"_s, id}, {u"employee_id"_s, emp}, {u"employee_name"_s, u"Worker"_s}, {u"period"_s, u"Q1"_s},
                {u"kpi_score"_s, u"77.5"_s}, {u"rating"_s, 4}};
            // A review keeps the employee's server id as text, unlike the two tables above, and
            // holds the score text 77.5 as the whole number 77.
            r = Raw{u"performance_reviews"_s, {{u"remote_id"_s, id}, {u"employee_remote_id"_s, emp},
                {u"employee_name"_s, u"Worker"_s}, {u"period"_s, u"Q1"_s}, {u"kpi_score"_s, 77}, {u"rating"_s, 4},
                {u"is_synced"_s, 1}}};
        }
        page.push_back(QJsonObject{{u"table"_s, table}, {u"op"_s, u"U"_s}, {u"rowId"_s, id}, {u"row"_s, row}});
        raw.push_back(r);
        // Only full pages are stored: 10,000 rows give exactly 20. A row count that is not a
        // multiple of pageSize would lose its last rows here, as nothing is added after the loop.
        if (page.size() == size_t(pageSize)) {
            d.pages.push_back(std::move(page));
            d.raw.push_back(std::move(raw));
            // A moved-from vector has no guaranteed content, so both are set to empty before the
            // next page.
            page = {};
            raw = {};
        }
    }
    for (int n = 0; n < 2000; ++n) {
        const QString id = u"wl-"_s + QString::number(n);
        // Every fourth entry is a withdrawal, 500 of the 2,000. The date key is camel-case here,
        // unlike the snake-case keys of the change-log rows above.
        d.ledger.append(QJsonObject{{u"id"_s, id}, {u"type"_s, n % 4 ? u"earning"_s : u"withdrawal"_s},
            {u"entryDate"_s, u"2026-01-02"_s}, {u"amount"_s, 450.25}, {u"units"_s, 1}, {u"rate"_s, 450.25}});
        d.ledgerRaw.push_back(Raw{u"employee_ledger_entries"_s, {{u"remote_id"_s, id}, {u"employee_id"_s, 1},
            {u"type"_s, n % 4 ? u"earning"_s : u"withdrawal"_s}, {u"entry_date"_s, day0.addDays(1).toSecsSinceEpoch()},
            {u"amount"_s, 450.25}, {u"units"_s, 1.0}, {u"rate"_s, 450.25}, {u"is_synced"_s, 1}}});
    }
    return d;
}

HrData& hrData()
{
    static HrData d = makeHr();
    return d;
}

// Starts from the core appliers and adds the two staff sets by table name. An entry added later
// replaces an earlier one of the same name, so the order of the loops decides which applier wins.
// The staff entries are made for the database passed in, so each new file needs its own registry.
ChangeApplierRegistry hrRegistry(AppDatabase& db)
{
    ChangeApplierRegistry r = coreChangeAppliers();
    for (auto& [name, applier] : HrMirror::hrApplierEntries(db))
        r[name] = applier;
    for (auto& [name, applier] : HrAdvancedMirror::hrAdvancedApplierEntries(db, {}))
        r[name] = applier;
    return r;
}

void BM_HrChangeLogBesideRawInserts(benchmark::State& state)
{
    double applySeconds = 0, rawSeconds = 0;
    HrData& d = hrData();
    for (auto _ : state) {
        auto applied = env().fresh();
        auto raw = env().fresh();
        const ChangeApplierRegistry registry = hrRegistry(*applied);
        // The employees go in first and outside the timing, because the rows of the pages refer to
        // them.
        QCoro::waitFor(applied->transaction([&](DbConnection& c) { return applyChanges(c, registry, d.employees); }));
        QCoro::waitFor(raw->transaction([&](DbConnection& c) { insertRaw(c, d.employeesRaw); }));
        QElapsedTimer t;
        t.start();
        size_t failures = 0;
        for (const auto& page : d.pages)
            failures += QCoro::waitFor(applied->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); })).size();
        applySeconds += double(t.nsecsElapsed()) / 1e9;
        if (failures)
            state.SkipWithError("a change failed");
        t.restart();
        for (const auto& page : d.raw)
            QCoro::waitFor(raw->transaction([&page](DbConnection& c) { insertRaw(c, page); }));
        rawSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    // Has to match the number of rows makeHr builds for the pages.
    const double rows = 10000.0 * double(state.iterations());
    state.counters["apply_rows/s"] = rows / applySeconds;
    state.counters["raw_rows/s"] = rows / rawSeconds;
    state.counters["apply_vs_raw_%"] = 100.0 * rawSeconds / applySeconds;
    brovan::bench::checkRatio(state, "10,000 staff change-log rows applied", applySeconds * 1e3 / double(state.iterations()),
        "raw inserts of the same rows", rawSeconds * 1e3 / double(state.iterations()), 2.5);
}

void BM_LedgerAnswerMirrorBesideRawInserts(benchmark::State& state)
{
    double mirrorSeconds = 0, rawSeconds = 0;
    HrData& d = hrData();
    for (auto _ : state) {
        auto mirrored = env().fresh();
        auto raw = env().fresh();
        QCoro::waitFor(mirrored->run([](DbConnection& c) {
            c.execute(u"INSERT INTO employees (remote_id, employee_number, full_name, is_synced) VALUES ('emp-0', 'E-0', 'W', 1)"_s);
        }));
        QElapsedTimer t;
        t.start();
        // The conversion of the JSON entries to WageEntryDto happens inside this call, so it
        // counts as part of the mirror's time.
        const int written = QCoro::waitFor(HrMirror::mirrorList(*mirrored, dtosOf<WageEntryDto>(d.ledger), u"emp-0"_s));
        mirrorSeconds += double(t.nsecsElapsed()) / 1e9;
        if (written != 2000)
            state.SkipWithError("an entry was not mirrored");
        t.restart();
        // All 2,000 entries go into one transaction here, while the mirror works through chunks of
        // 600, 600, 600 and 200.
        QCoro::waitFor(raw->transaction([&d](DbConnection& c) { insertRaw(c, d.ledgerRaw); }));
        rawSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    // What work handed to the worker meanwhile waits for (a screen's read): an empty
    // job queued every 2 ms during one more mirror, its longest trip there and back.
    // Printed, no goal: a chunk per job keeps it at one chunk's time.
    qint64 worstWaitNs = 0;
    {
        auto mirrored = env().fresh();
        QCoro::waitFor(mirrored->run([](DbConnection& c) {
            c.execute(u"INSERT INTO employees (remote_id, employee_number, full_name, is_synced) VALUES ('emp-0', 'E-0', 'W', 1)"_s);
        }));
        // Keeps the started tasks so that they can be awaited later. Declared after the database,
        // it is destroyed before it.
        std::vector<QCoro::Task<>> probes;
        QTimer probe;
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            // The database and the result are parameters, not captures: the lambda object is gone
            // once this statement ends, while the coroutine still has to resume, and parameters
            // live in its own frame.
            probes.push_back([](AppDatabase& db, qint64& worst) -> QCoro::Task<> {
                QElapsedTimer w;
                w.start();
                co_await db.run([](DbConnection&) { return 0; });
                worst = std::max(worst, w.nsecsElapsed());
            }(*mirrored, worstWaitNs));
        });
        probe.start();
        QCoro::waitFor(HrMirror::mirrorList(*mirrored, dtosOf<WageEntryDto>(d.ledger), u"emp-0"_s));
        // Stopped before the loop below, since waiting there runs the event loop again and a
        // further tick would add to the vector while it is being walked.
        probe.stop();
        // Probes still queued when the mirror ends count too, and they must finish before the
        // database they refer to goes away.
        for (auto& p : probes)
            QCoro::waitFor(std::move(p));
    }
    std::printf("a read queued while 2,000 entries are mirrored, its longest wait: %.2f ms\n", double(worstWaitNs) / 1e6);
    state.counters["queued_read_worst_ms"] = double(worstWaitNs) / 1e6;
    const double rows = 2000.0 * double(state.iterations());
    state.counters["mirror_rows/s"] = rows / mirrorSeconds;
    state.counters["raw_rows/s"] = rows / rawSeconds;
    state.counters["mirror_vs_raw_%"] = 100.0 * rawSeconds / mirrorSeconds;
    brovan::bench::checkRatio(state, "2,000 wage ledger entries mirrored", mirrorSeconds * 1e3 / double(state.iterations()),
        "raw inserts of the same entries", rawSeconds * 1e3 / double(state.iterations()), 2.5);
}

} // namespace

// Real time is used because the work runs on the database worker, which this thread's processor
// time would miss. The time shown covers both sides and the opening of the files, so the
// comparison is in the counters.
BENCHMARK(BM_ApplyPagesBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_HrChangeLogBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LedgerAnswerMirrorBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    // As the program prepares its process (TZ set once): every local date conversion of a
    // mirror would otherwise look at /etc/localtime again.
    brovan::prepareProcess();
    // The benchmarks show no window, but QCoro::waitFor and the timers need the event loop of an
    // application object.
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
