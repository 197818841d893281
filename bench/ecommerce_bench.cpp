// The online store's figures on a real encrypted file: 20,000 online orders filtered
// for each keystroke of a search (the list's in-memory filter), the hub's summary over
// them, and the brands' product counts over 100,000 products (the read and the fold a
// change of the products table re-runs), with the median and the 95th percentile.
#include "core/database/database_provider.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kOrders = 20000;
constexpr int kProducts = 100000;

template <class T>
T waitStore(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct StoreEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    std::vector<EcommerceOrder> orders;
    StoreEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        static const char* const statuses[] = {"pending", "confirmed", "processing", "shipped", "delivered", "cancelled"};
        static const char16_t* const names[] = {u"নাসরিন আক্তার", u"Farhan Kabir", u"রাশেদুল ইসলাম", u"Tania Rahman"};
        static const char16_t* const brands[] = {u"Pran", u" PRAN ", u"Ispahani", u"ফ্রেশ", u"", u"Square"};
        waitStore(db->transaction([](DbConnection& c) {
            const QDateTime start(QDate(2025, 1, 1), QTime(10, 0));
            for (int i = 0; i < kOrders; ++i)
                c.execute(u"INSERT INTO ecommerce_orders (remote_id, order_number, customer_name, customer_phone, "
                          u"total_amount, status, server_created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                    {u"web-"_s + QString::number(i), u"WEB-"_s + QString::number(100000 + i),
                        QString::fromUtf16(names[i % 4]) + u" "_s + QString::number(i % 97),
                        u"017"_s + QString::number(10000000 + i * 7), 250.0 + i % 900,
                        QString::fromLatin1(statuses[i % 6]), start.addSecs(qint64(i) * 600).toSecsSinceEpoch()});
            for (int i = 0; i < kProducts; ++i)
                c.execute(u"INSERT INTO products (name, sale_price, brand, is_active) VALUES (?, ?, ?, ?)"_s,
                    {u"P"_s + QString::number(i), 10.0, QString::fromUtf16(brands[i % 6]) + (i % 50 == 0 ? u"x"_s : QString()),
                        i % 10 != 0});
        }));
        orders = waitStore(db->run([](DbConnection& c) { return EcommerceOrderRepository::readOrders(c).orders; }));
    }
    ~StoreEnv() { resetDatabaseForTests(); }
};

StoreEnv& storeEnv()
{
    static StoreEnv env;
    return env;
}

// A search typed letter by letter: each prefix filters the whole list once.
void BM_FilterOrdersPerKeystroke(benchmark::State& state)
{
    StoreEnv& env = storeEnv();
    const QString typed = u"farhan 4"_s;
    std::vector<double> ms;
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(EcommerceRules::filterOrders(env.orders, typed.left(n)));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_FilterOrdersPerKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_HubSummary(benchmark::State& state)
{
    StoreEnv& env = storeEnv();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(EcommerceRules::summarise(env.orders));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_HubSummary)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_BrandProductCounts(benchmark::State& state)
{
    StoreEnv& env = storeEnv();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto counts = waitStore(env.db->run([](DbConnection& c) { return BrandRepository::readBrandProductCounts(c); }));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (counts.empty())
            state.SkipWithError("no counts");
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_BrandProductCounts)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
