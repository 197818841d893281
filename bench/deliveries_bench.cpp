// Deliveries, leads and projects on a real encrypted file with 10,000 rows each: one
// local write (row and outbox row, one transaction) timed from the start of the write
// until its list controller shows it with the summary recomputed (median, 95th
// percentile), against the baseline of the same row and outbox row inserted raw and the
// list's first page and figures read raw. The goal is 2 times the baseline.
#include "core/database/database_provider.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/project_repository.h"
#include "features/deliveries/providers/local_records_controllers.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_ratio.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kRows = 10000;

template <class T>
T waitDeliveries(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct DeliveriesEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    // The same rows in a file of their own that no list watches: the baseline's.
    std::unique_ptr<AppDatabase> rawDb;
    DeliveriesEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        rawDb = bench::openFreshDatabase(int(QCoreApplication::applicationPid()) + 1);
        seed(*rawDb);
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        seed(*db);
        setDatabaseForTests(std::move(owned));
    }
    static void seed(AppDatabase& db)
    {
        waitDeliveries(db.transaction([](DbConnection& c) {
            static const char* const states[] = {"pending", "dispatched", "delivered", "returned", "cancelled"};
            for (int i = 0; i < kRows; ++i) {
                const QString n = QString::number(i);
                c.execute(u"INSERT INTO deliveries (remote_id, recipient_name, recipient_phone, recipient_address, area, "
                          u"cod_amount, status, is_synced) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"_s,
                    {u"srv-d"_s + n, u"Recipient "_s + n, u"017"_s + n, u"Road "_s + n, u"Mirpur"_s, 100 + i % 900,
                        QString::fromLatin1(states[i % 5])});
                c.execute(u"INSERT INTO leads (remote_id, name, phone, stage, estimated_value, is_synced) "
                          u"VALUES (?, ?, ?, ?, ?, 1)"_s,
                    {u"srv-l"_s + n, u"Lead "_s + n, u"018"_s + n, i % 3 ? u"new"_s : u"won"_s, 1000 + i});
                c.execute(u"INSERT INTO projects (remote_id, name, budget, status, is_synced) VALUES (?, ?, ?, ?, 1)"_s,
                    {u"srv-p"_s + n, u"Project "_s + n, 5000 + i, i % 2 ? u"active"_s : u"completed"_s});
            }
        }));
    }
    ~DeliveriesEnv() { resetDatabaseForTests(); }
};

DeliveriesEnv& deliveriesEnv()
{
    static DeliveriesEnv env;
    return env;
}

// The baseline of one table: a row and its outbox row inserted in one transaction, then
// the newest 50 rows and the list's figures read as a hand-written program would, in
// the unwatched copy of the rows.
struct RawWrite {
    const char* insert; // one row, bound to the serial's name
    const char* page; // the newest rows
    const char* figures; // the summary
};

void writeRaw(const RawWrite& raw, int serial)
{
    waitDeliveries(deliveriesEnv().rawDb->transaction([&raw, serial](DbConnection& c) {
        c.execute(QString::fromLatin1(raw.insert), {u"Raw "_s + QString::number(serial)});
        c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('create', 'Raw', ?, '{}')"_s,
            {c.lastInsertRowId()});
    }));
    waitDeliveries(deliveriesEnv().rawDb->run([&raw](DbConnection& c) {
        int n = 0;
        for (const char* sql : {raw.page, raw.figures}) {
            Statement st = c.prepare(QString::fromLatin1(sql));
            while (st.step())
                n += st.columnCount();
        }
        return n;
    }));
}

template <class Controller, class Write>
void writeShows(benchmark::State& state, const char* what, const RawWrite& raw, Write write)
{
    deliveriesEnv();
    Controller ctl;
    bench::turnUntil([&] { return !ctl.loading(); });
    std::vector<double> ms, rawMs;
    int serial = 0;
    for (auto _ : state) {
        const int before = ctl.count();
        QElapsedTimer t;
        t.start();
        write(++serial);
        bench::turnUntil([&] { return ctl.count() != before; });
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(ctl.row(0));
        t.restart();
        writeRaw(raw, serial);
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
    bench::checkRatio(state, what, bench::medianOf(ms), "raw insert and page read", bench::medianOf(rawMs), 2.0);
}

void BM_DeliveryWriteShowsInList(benchmark::State& state)
{
    static const RawWrite raw{"INSERT INTO deliveries (recipient_name, recipient_phone, recipient_address, cod_amount, status) "
                              "VALUES (?, '019', 'Road', 500, 'pending')",
        "SELECT * FROM deliveries ORDER BY id DESC LIMIT 50",
        "SELECT status, COUNT(*), SUM(cod_amount) FROM deliveries GROUP BY status"};
    writeShows<DeliveryListController>(state, "delivery write shows in its list", raw, [](int n) {
        waitDeliveries(DeliveryRepository::forCurrentDatabase().createDelivery(
            NewDelivery{u"New "_s + QString::number(n), u"019"_s, u"Road"_s, {}, {}, 500, 0}));
    });
}
BENCHMARK(BM_DeliveryWriteShowsInList)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_LeadWriteShowsInList(benchmark::State& state)
{
    static const RawWrite raw{"INSERT INTO leads (name, stage, estimated_value) VALUES (?, 'new', 1500)",
        "SELECT * FROM leads ORDER BY id DESC LIMIT 50",
        "SELECT stage, COUNT(*), SUM(estimated_value) FROM leads GROUP BY stage"};
    writeShows<LeadListController>(state, "lead write shows in its list", raw, [](int n) {
        NewLead l;
        l.name = u"New lead "_s + QString::number(n);
        l.estimatedValue = 1500;
        waitDeliveries(LeadRepository::forCurrentDatabase().createLead(l));
    });
}
BENCHMARK(BM_LeadWriteShowsInList)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_ProjectWriteShowsInList(benchmark::State& state)
{
    static const RawWrite raw{"INSERT INTO projects (name, budget, status) VALUES (?, 2500, 'active')",
        "SELECT * FROM projects ORDER BY id DESC LIMIT 50",
        "SELECT status, COUNT(*), SUM(budget) FROM projects GROUP BY status"};
    writeShows<ProjectListController>(state, "project write shows in its list", raw, [](int n) {
        waitDeliveries(ProjectRepository::forCurrentDatabase().createProject(
            NewProject{u"New project "_s + QString::number(n), std::nullopt, 2500, std::nullopt, std::nullopt}));
    });
}
BENCHMARK(BM_ProjectWriteShowsInList)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
