// Deliveries, leads and projects on a real encrypted file with 10,000 rows each: one
// local write (row and outbox row, one transaction) timed from the start of the write
// until its list controller shows it with the summary recomputed (median, 95th
// percentile). The goal is 50 ms from the commit.
#include "core/database/database_provider.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/project_repository.h"
#include "features/deliveries/providers/local_records_controllers.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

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
    DeliveriesEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        waitDeliveries(db->transaction([](DbConnection& c) {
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

template <class Controller, class Write>
void writeShows(benchmark::State& state, Write write)
{
    deliveriesEnv();
    Controller ctl;
    while (ctl.loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<double> ms;
    int serial = 0;
    for (auto _ : state) {
        const int before = ctl.count();
        QElapsedTimer t;
        t.start();
        write(++serial);
        while (ctl.count() == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(ctl.row(0));
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}

void BM_DeliveryWriteShowsInList(benchmark::State& state)
{
    writeShows<DeliveryListController>(state, [](int n) {
        waitDeliveries(DeliveryRepository::forCurrentDatabase().createDelivery(
            NewDelivery{u"New "_s + QString::number(n), u"019"_s, u"Road"_s, {}, {}, 500, 0}));
    });
}
BENCHMARK(BM_DeliveryWriteShowsInList)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_LeadWriteShowsInList(benchmark::State& state)
{
    writeShows<LeadListController>(state, [](int n) {
        NewLead l;
        l.name = u"New lead "_s + QString::number(n);
        l.estimatedValue = 1500;
        waitDeliveries(LeadRepository::forCurrentDatabase().createLead(l));
    });
}
BENCHMARK(BM_LeadWriteShowsInList)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_ProjectWriteShowsInList(benchmark::State& state)
{
    writeShows<ProjectListController>(state, [](int n) {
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
