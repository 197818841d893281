// The online store's figures on a real encrypted file: 20,000 online orders filtered
// for each keystroke of a search (the list's in-memory filter over its folded texts,
// against the same filter as one LIKE statement), the hub's summary over
// them, and the brands' product counts over 100,000 products (the read and the fold a
// change of the products table re-runs), with the median and the 95th percentile.
#include "core/database/database_provider.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_ratio.h"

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
    std::vector<double> ms, rawMs;
    // Made once per list, when it arrives, as the orders' screen does.
    QElapsedTimer made;
    made.start();
    const EcommerceRules::OrderSearchTexts texts(env.orders);
    state.counters["texts_made_ms"] = double(made.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        for (int n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            benchmark::DoNotOptimize(texts.filter(env.orders, QString(), typed.left(n)));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
            // The baseline: the same filter as one statement, the matching rows' ids read.
            t.restart();
            const QString like = u"%"_s + typed.left(n).trimmed() + u"%"_s;
            benchmark::DoNotOptimize(waitStore(env.db->run([like](DbConnection& c) {
                Statement st = c.prepare(u"SELECT id FROM ecommerce_orders WHERE order_number LIKE ?1 "
                                         u"OR customer_name LIKE ?1 OR customer_phone LIKE ?1"_s);
                st.bind(1, like);
                int n = 0;
                while (st.step())
                    n += int(st.value(0).toLongLong() > 0);
                return n;
            })));
            rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
    bench::checkRatio(state, "online order filter per keystroke", bench::medianOf(ms), "the raw filter query",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_FilterOrdersPerKeystroke)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_HubSummary(benchmark::State& state)
{
    StoreEnv& env = storeEnv();
    // The baseline: the same figures as one grouped statement over the orders.
    bench::inTurns(state, "online store hub summary, 20,000 orders", "one grouped count and sum, raw", 2.0,
        [&] { benchmark::DoNotOptimize(EcommerceRules::summarise(env.orders)); },
        [&] {
            benchmark::DoNotOptimize(waitStore(env.db->run([](DbConnection& c) {
                Statement st = c.prepare(u"SELECT status, COUNT(*), SUM(total_amount) FROM ecommerce_orders GROUP BY status"_s);
                double sum = 0;
                while (st.step())
                    sum += st.value(1).toDouble() + st.value(2).toDouble();
                return sum;
            })));
        });
}
BENCHMARK(BM_HubSummary)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_BrandProductCounts(benchmark::State& state)
{
    StoreEnv& env = storeEnv();
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto counts = waitStore(env.db->run([](DbConnection& c) { return BrandRepository::readBrandProductCounts(c); }));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (counts.empty())
            state.SkipWithError("no counts");
        // The baseline: the counts as one grouped statement, the groups read.
        t.restart();
        benchmark::DoNotOptimize(waitStore(env.db->run([](DbConnection& c) {
            Statement st = c.prepare(u"SELECT brand, COUNT(*) FROM products WHERE is_active = 1 AND brand IS NOT NULL "
                                     u"AND brand <> '' GROUP BY brand"_s);
            std::map<QString, int> out;
            while (st.step())
                out[st.value(0).toString()] = st.value(1).toInt();
            return out;
        })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
    bench::checkRatio(state, "store brand product counts", bench::medianOf(ms), "the raw count query",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_BrandProductCounts)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
