// The restaurant on a real encrypted file with 10,000 orders and 100,000 items: adding a
// dish (the item, the order's recalculated figures and two outbox rows, one
// transaction), and the kitchen display with 500 open tickets showing a ticket's move
// (from the write to the controller's new lists), with the median and 95th percentile.
#include "core/database/database_provider.h"
#include "features/restaurant/providers/restaurant_controllers.h"
#include "features/restaurant/providers/restaurant_provider.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kOrders = 10000;
constexpr int kItemsPerOrder = 10;
constexpr int kOpenTickets = 500;

template <class T>
T waitDish(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct RestaurantEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    qint64 openOrder = 0;
    CounterProduct dish;
    RestaurantEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        waitDish(db->transaction([](DbConnection& c) {
            const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).toSecsSinceEpoch();
            for (int o = 0; o < kOrders; ++o) {
                const bool open = o >= kOrders - kOpenTickets / kItemsPerOrder;
                c.execute(u"INSERT INTO restaurant_orders (remote_id, order_number, order_type, status, subtotal, total_amount, "
                          u"is_synced, created_at) VALUES (?, ?, 'dine_in', ?, 400, 400, 1, ?)"_s,
                    {u"srv-o"_s + QString::number(o), u"R-"_s + QString::number(o), open ? u"open"_s : u"billed"_s,
                        start + o * 60});
                const qint64 order = c.lastInsertRowId();
                for (int i = 0; i < kItemsPerOrder; ++i)
                    c.execute(u"INSERT INTO restaurant_order_items (remote_id, order_id, name, quantity, unit_price, line_total, "
                              u"kot_status, created_at) VALUES (?, ?, ?, 1, 40, 40, ?, ?)"_s,
                        {u"srv-i"_s + QString::number(o * kItemsPerOrder + i), order, u"Dish "_s + QString::number(i),
                            open ? u"pending"_s : u"served"_s, start + o * 60 + i});
            }
            c.execute(u"INSERT INTO products (name, sale_price, remote_id) VALUES ('Kacchi', 320, 'prd-1')"_s);
        }));
        openOrder = waitDish(db->run([](DbConnection& c) {
            return c.scalar(u"SELECT MAX(id) FROM restaurant_orders WHERE status = 'open'"_s).toLongLong();
        }));
        dish.id = waitDish(db->run([](DbConnection& c) { return c.scalar(u"SELECT id FROM products"_s).toLongLong(); }));
        dish.name = u"Kacchi"_s;
        dish.salePrice = 320;
        dish.remoteId = u"prd-1"_s;
    }
    ~RestaurantEnv() { resetDatabaseForTests(); }
};

RestaurantEnv& restaurantEnv()
{
    static RestaurantEnv env;
    return env;
}

void BM_AddDish(benchmark::State& state)
{
    RestaurantEnv& env = restaurantEnv();
    const RestaurantService service = RestaurantService::forCurrentDatabase();
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        waitDish(service.addItem(env.openOrder, env.dish, {{u"Size"_s, u"Full"_s, 160}}, 1));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_AddDish)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_KitchenShowsAMove(benchmark::State& state)
{
    RestaurantEnv& env = restaurantEnv();
    KitchenController kitchen;
    while (kitchen.loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::vector<qint64> tickets;
    waitDish(env.db->run([&tickets](DbConnection& c) {
        for (const SqlRow& r : c.query(u"SELECT id FROM restaurant_order_items WHERE kot_status = 'pending' ORDER BY id"_s))
            tickets.push_back(r.value(u"id"_s).toLongLong());
    }));
    size_t next = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        if (next >= tickets.size()) {
            state.SkipWithError("out of tickets");
            break;
        }
        const qint64 id = tickets[next++];
        const int cooking = int(kitchen.preparingItems().size());
        bool seen = false;
        QMetaObject::Connection c = QObject::connect(&kitchen, &KitchenController::rowsChanged, [&] { seen = true; });
        // Timed from before the write (a one-row update): an upper bound on the time
        // from its commit to the display's new lists.
        QElapsedTimer t;
        t.start();
        waitDish(env.db->run([id](DbConnection& db) {
            db.execute(u"UPDATE restaurant_order_items SET kot_status = 'preparing' WHERE id = ?"_s, {id});
        }));
        while (!seen)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(c);
        if (int(kitchen.preparingItems().size()) != cooking + 1)
            state.SkipWithError("the move did not show");
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_KitchenShowsAMove)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
