// The trade verticals on a real encrypted file: the pharmacy's expiring-batch query over
// 50,000 batches (the 30-day banner and the 90-day list), and the showroom hub opened
// over 10,000 bike sales (the live query delivered, the key figures summed and the first
// screenful of rows built), with the median and the 95th percentile.
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/statement.h"
#include "features/pharmacy/data/pharmacy_repository.h"
#include "features/showroom/providers/showroom_controllers.h"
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

constexpr int kBatches = 50000;
constexpr int kSales = 10000;

// Blocks until the task is done by running an event loop, so the set-up and the timed reads can be
// written as straight-line code.
template <class T>
T waitTrade(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// One temporary directory and one filled database serve every benchmark here. The database is
// owned by the global slot that setDatabaseForTests fills; db only borrows it and is valid until
// the destructor resets that slot.
struct TradeEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    TradeEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        // A single transaction holds all the inserts, since committing some 60,000 rows one by one
        // would make the set-up very slow. The product and the customer go in first because the
        // later rows name them by the literal id 1.
        waitTrade(db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO products (name, current_stock) VALUES ('Napa', 0)"_s);
            c.execute(u"INSERT INTO customers (name) VALUES ('Rahim')"_s);
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            // 7919 shares no factor with 1460, so the day offsets run through all of -730 to 729
            // before repeating: i = 0 gives -730, i = 1 gives 619 - 730 = -111. Each day gets 34
            // or 35 batches. As 1460 is a multiple of 5, a day's batches are either all empty or
            // all in stock.
            for (int i = 0; i < kBatches; ++i) {
                // Spread over two years either side of today; one in five empty.
                const qint64 expiry = now + (qint64(i) * 7919 % (730 * 2) - 730) * 86400;
                c.execute(u"INSERT INTO pharmacy_batches (remote_id, product_id, product_name, batch_number, expiry_date, "
                          u"quantity, received_quantity, mrp, cost_price, is_synced) VALUES (?, 1, 'Napa', ?, ?, ?, ?, 12, 9, 1)"_s,
                    {u"srv-b"_s + QString::number(i), u"B-"_s + QString::number(i), expiry, i % 5 ? 40.0 : 0.0, 40.0});
            }
            // A quarter of the sales are cash and owe nothing; the other 7,500 keep collected plus
            // due equal to payable (31772.74 + 142977.26 = 174750). Sale 0 is the newest and each
            // next one is ten minutes older, so no two share a created_at.
            for (int i = 0; i < kSales; ++i) {
                const bool cash = i % 4 == 0;
                c.execute(u"INSERT INTO showroom_sales (remote_id, sale_number, customer_id, bike_name, bike_price, "
                          u"down_payment, principal, payment_type, total_payable, total_collected, total_due, status, "
                          u"created_at, is_synced) VALUES (?, ?, 1, ?, 200000, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
                    {u"srv-s"_s + QString::number(i), u"SR-"_s + QString::number(i), u"Pulsar "_s + QString::number(i),
                        cash ? 200000 : 50000, cash ? 0 : 150000, cash ? u"cash"_s : u"installment"_s,
                        cash ? 200000 : 174750, cash ? 200000 : 31772.74, cash ? 0 : 142977.26,
                        cash ? u"completed"_s : u"active"_s, now - i * 600});
            }
        }));
    }
    // The body runs before the members are destroyed, so the database is let go while its
    // directory still exists.
    ~TradeEnv() { resetDatabaseForTests(); }
};

// Built on the first call and then shared, so the filling is paid for once. Callers fetch it
// before their timed loop to keep that cost out of the samples.
TradeEnv& tradeEnv()
{
    static TradeEnv env;
    return env;
}

// The same rows stepped through without building them: what the file and the index
// cost, apart from the row objects; the baseline of the expiring list.
qint64 stepExpiring(AppDatabase& db, int days)
{
    return waitTrade(db.run([days](DbConnection& c) {
        const qint64 limit = QDateTime::currentSecsSinceEpoch() + qint64(days) * 86400;
        // There is no lower bound, so batches that have already expired count too: about 20,800
        // rows for 30 days and 22,500 for 90.
        Statement st = c.prepare(u"SELECT * FROM pharmacy_batches WHERE expiry_date < ? AND quantity > 0 "
                                 u"ORDER BY expiry_date, id"_s);
        st.bindAll({limit});
        qint64 rows = 0;
        while (st.step())
            ++rows;
        return rows;
    }));
}

// Each pass times three reads of the same window in turn: the list's lines, the whole batches and
// the bare stepping. The benchmark's own time covers all three together, so the separate figures
// are in the counters.
void BM_ExpiringBatchesOverFiftyThousand(benchmark::State& state)
{
    TradeEnv& env = tradeEnv();
    const PharmacyRepository repo(*env.db);
    const int days = int(state.range(0));
    std::vector<double> ms, stepMs, wholeMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // What the expiry list reads: the fields its tiles show.
        const auto rows = waitTrade(repo.getExpiringLines(days));
        // The clock is read while the result is still held, and the result lives to the end of the
        // pass, so freeing it falls in none of the three samples.
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        benchmark::DoNotOptimize(waitTrade(repo.getExpiringBatches(days)).size());
        wholeMs.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(rows.size());
        if (rows.empty())
            state.SkipWithError("no batch expires in the window");
        t.restart();
        state.counters["rows"] = double(stepExpiring(*env.db, days));
        stepMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
    state.counters["whole_rows_median_ms"] = bench::medianOf(wholeMs);
    bench::checkRatio(state, "expiring batches within " + std::to_string(days) + " days", bench::medianOf(ms),
        "stepping the same rows alone", bench::medianOf(stepMs), 1.5);
}
BENCHMARK(BM_ExpiringBatchesOverFiftyThousand)->Arg(30)->Arg(90)->Iterations(30)->Unit(benchmark::kMillisecond);

// Each pass opens a new hub and compares it with a raw read of the same table. The hub stays alive
// during the raw read and is torn down after both samples are taken.
void BM_OpenShowroomHubOverTenThousandSales(benchmark::State& state)
{
    tradeEnv();
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ShowroomHubController hub;
        // Loading finishes through the event loop, so it has to be turned here; the wait is part
        // of the measured opening.
        bench::turnUntil([&] { return !hub.loading(); });
        for (int i = 0; i < 40; ++i)
            benchmark::DoNotOptimize(hub.row(i));
        benchmark::DoNotOptimize(hub.totalDue());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (hub.count() != kSales)
            state.SkipWithError("the hub did not hold every sale");
        // The baseline: the sales read raw, newest first, and their dues summed.
        t.restart();
        benchmark::DoNotOptimize(QCoro::waitFor(tradeEnv().db->run([](DbConnection& c) {
            Statement st = c.prepare(u"SELECT id, sale_number, bike_name, payment_type, total_payable, total_collected, "
                                     u"total_due, status, created_at FROM showroom_sales ORDER BY created_at DESC, id DESC"_s);
            // The length of the bike name is added so that its text is really fetched, as the
            // hub's rows need it. The sum is therefore no amount of money: sale 1 adds 142977.26 +
            // 8 for "Pulsar 1".
            double due = 0;
            while (st.step())
                due += st.value(6).toDouble() + double(st.value(2).toString().size());
            return due;
        })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = bench::p95Of(ms);
    bench::checkRatio(state, "showroom hub opened, 10,000 sales", bench::medianOf(ms), "the sales read raw with their dues",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_OpenShowroomHubOverTenThousandSales)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the application object is created, in the same order as the host program.
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
