// The assistant's heaviest look-ups on a real encrypted file, each beside its baseline
// from the same run: the top debtors over 5,000 customers and 100,000 invoices against
// one grouped SUM of the invoices, and a product's stock by name over 100,000 products
// against a plain scan of the columns it reads. Each counter pair gives the ratio.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/statement.h"
#include "features/ai/data/agent_db_repository.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kCustomers = 5000;
// Spread over the customers with 1 + i % kCustomers, this gives each customer 20 invoices.
constexpr int kInvoices = 100000;
constexpr int kProducts = 100000;

// Blocks on a coroutine while an event loop runs, so that setup and measured bodies can stay plain
// synchronous code.
template <class T> T waitAgent(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The destructor's body runs before the members are destroyed, so the database is let go while its
// temporary directory still exists.
struct AgentEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    AgentEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        // The plain pointer is taken before ownership moves away on the next line; it is valid
        // until resetDatabaseForTests().
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        // One transaction holds all 205,000 inserts, which spares a commit for each row.
        waitAgent(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kCustomers; ++i)
                c.execute(u"INSERT INTO customers (name, opening_balance, contact_type) VALUES (?, ?, 'customer')"_s,
                    {u"গ্রাহক Customer "_s + QString::number(i), double(i % 7) * 100});
            // Customer ids are computed, not read back, so this relies on a fresh table numbering
            // its rows from 1. Invoice 100 goes to customer 101 with 250 paid, as a USD draft at
            // rate 110 without a remote_id. As 50 and 20 both divide 5,000, a customer's 20
            // invoices are all drafts or none, and all in USD or none.
            for (int i = 0; i < kInvoices; ++i)
                c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status, "
                          "currency, exchange_rate, remote_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {u"INV-"_s + QString::number(i), 1 + i % kCustomers, 1000.0, 1000.0, double(i % 3) * 250,
                        i % 50 == 0 ? u"Draft"_s : u"Pending"_s, i % 20 == 0 ? QVariant(u"USD"_s) : QVariant(),
                        i % 20 == 0 ? QVariant(110.0) : QVariant(), i % 4 ? QVariant(u"srv-"_s + QString::number(i)) : QVariant()});
            for (int i = 0; i < kProducts; ++i)
                c.execute(u"INSERT INTO products (name, name_bn, current_stock, unit) VALUES (?, ?, ?, 'pcs')"_s,
                    {u"Product "_s + QString::number(i), u"পণ্য "_s + QString::number(i), double(i % 90)});
            return 0;
        }));
    }
    ~AgentEnv() { resetDatabaseForTests(); }
};

// Built and filled on the first call, then shared by both benchmarks, which only read from it.
AgentEnv& agentEnv()
{
    static AgentEnv env;
    return env;
}

void BM_TopCustomers(benchmark::State& state)
{
    // The first agentEnv() call does the seeding here, before the measured callables run.
    const AgentDbRepository repo(*agentEnv().db);
    AppDatabase* db = agentEnv().db;
    bench::inTurns(state, "agent tool: top customers", "one grouped sum over the invoices", 2.0,
        [&] { benchmark::DoNotOptimize(waitAgent(repo.getTopCustomers())); },
        [&] {
            benchmark::DoNotOptimize(waitAgent(db->run([](DbConnection& c) {
                Statement st = c.prepare(u"SELECT customer_id, SUM(grand_total) FROM invoices GROUP BY customer_id"_s);
                double sum = 0;
                // Stepping through all the groups and adding them up makes the baseline fetch its
                // whole result rather than just the first row.
                while (st.step())
                    sum += st.value(1).toDouble();
                return sum;
            })));
        });
}
BENCHMARK(BM_TopCustomers)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_ProductStockByName(benchmark::State& state)
{
    const AgentDbRepository repo(*agentEnv().db);
    AppDatabase* db = agentEnv().db;
    // A name near the end of the catalogue, matched by its tokens: the whole scan runs.
    bench::inTurns(state, "agent tool: product stock by name", "one scan of the products' names", 2.0,
        [&] { benchmark::DoNotOptimize(waitAgent(repo.getProductStock(u"99998 product"_s))); },
        [&] {
            benchmark::DoNotOptimize(waitAgent(db->run([](DbConnection& c) {
                // Both name columns are read and their lengths summed, so the text of each product
                // is really fetched and converted.
                Statement st = c.prepare(u"SELECT id, name, name_bn FROM products ORDER BY id"_s);
                qsizetype n = 0;
                while (st.step())
                    n += st.value(1).toString().size() + st.value(2).toString().size();
                return n;
            })));
        });
}
BENCHMARK(BM_ProductStockByName)->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
