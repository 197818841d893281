// The restaurant on a real encrypted file with 10,000 orders and 100,000 items: adding a
// dish (the item, the order's recalculated figures and two outbox rows, one
// transaction), and the kitchen display with 500 open tickets showing a ticket's move
// (from the write to the controller's new lists), with the median and 95th percentile.
#include "core/database/database_provider.h"
#include "core/database/statement.h"
#include "features/restaurant/providers/restaurant_floor_controllers.h"
#include "features/restaurant/providers/restaurant_provider.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Multiplied by kItemsPerOrder this gives the 100,000 seeded items. The seeding loop builds every
// order number, remote id and time from these counts.
constexpr int kOrders = 10000;
constexpr int kItemsPerOrder = 10;
// Should divide evenly by kItemsPerOrder, since whole orders are left open: 500 / 10 = 50 open
// orders. The kitchen benchmark takes two tickets per pass, so its 100 passes need 200 of them.
constexpr int kOpenTickets = 500;

// Runs the event loop until the task is done and hands back its result. Since it returns only
// then, the lambdas passed to the database may capture the caller's locals by reference.
template <class T>
T waitDish(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The seeded database both benchmarks share. db only points at it: ownership goes to
// setDatabaseForTests, through which the service and the controller find the same database. dir is
// declared first and so removed last.
struct RestaurantEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    qint64 openOrder = 0;
    CounterProduct dish;
    RestaurantEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        // Taken before the move below, which leaves owned empty.
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        // One transaction for all the rows, so the seeding pays for one commit and not for
        // 110,001.
        waitDish(db->transaction([](DbConnection& c) {
            // Orders are a minute apart and an order's items a second apart (0 to 9), so no two
            // seeded items share a created_at and the kitchen queue has a definite order.
            const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(10, 0)).toSecsSinceEpoch();
            for (int o = 0; o < kOrders; ++o) {
                // The last 50 orders stay open: 10,000 - 500 / 10 = 9,950, so orders 9,950 to
                // 9,999 hold the 500 pending items and all earlier ones are billed and served.
                const bool open = o >= kOrders - kOpenTickets / kItemsPerOrder;
                // The subtotal of 400 is the ten items below at 40 each, so the stored figures
                // agree with the lines before any dish is added.
                c.execute(u"INSERT INTO restaurant_orders (remote_id, order_number, order_type, status, subtotal, total_amount, "
                          u"is_synced, created_at) VALUES (?, ?, 'dine_in', ?, 400, 400, 1, ?)"_s,
                    {u"srv-o"_s + QString::number(o), u"R-"_s + QString::number(o), open ? u"open"_s : u"billed"_s,
                        start + o * 60});
                // Read before the item inserts, each of which replaces the connection's last row
                // id.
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
        // Needs no condition, as the file is fresh and holds the one product inserted above. The
        // fields set next repeat that row's values.
        dish.id = waitDish(db->run([](DbConnection& c) { return c.scalar(u"SELECT id FROM products"_s).toLongLong(); }));
        dish.name = u"Kacchi"_s;
        dish.salePrice = 320;
        dish.remoteId = u"prd-1"_s;
    }
    // Runs before the members are destroyed, so the database is reset while its directory still
    // exists.
    ~RestaurantEnv() { resetDatabaseForTests(); }
};

// Built on the first call and kept for the whole process, so rows written by one benchmark are
// still there for the next.
RestaurantEnv& restaurantEnv()
{
    static RestaurantEnv env;
    return env;
}

// Both sides add to the same open order, so its lines grow during the run and each total is summed
// over the dishes of both.
void BM_AddDish(benchmark::State& state)
{
    RestaurantEnv& env = restaurantEnv();
    // Must follow restaurantEnv(), which installs the database that the service is made for.
    const RestaurantService service = RestaurantService::forCurrentDatabase();
    // The baseline: the line, the order's totals summed again and both outbox rows as
    // plain statements in one transaction.
    bench::measureAgainstRaw(
        state, "dish added to an open order", 2.0,
        [&](int) { waitDish(service.addItem(env.openOrder, env.dish, {{u"Size"_s, u"Full"_s, 160}}, 1)); },
        [&](int serial) {
            waitDish(env.db->transaction([order = env.openOrder, serial](DbConnection& c) {
                // 480 is the dish at 320 plus the 160 of the Full size, the same price as the
                // measured side's line.
                c.execute(u"INSERT INTO restaurant_order_items (order_id, name, quantity, unit_price, line_total, "
                          u"kot_status) VALUES (?, ?, 1, 480, 480, 'pending')"_s,
                    {order, u"Raw dish "_s + QString::number(serial)});
                // Kept now because the outbox insert below changes the last row id, and that row
                // has to name the new item.
                const qint64 id = c.lastInsertRowId();
                // Runs after the insert so that the sums include the new line: an order at 400
                // goes to 880. ?1 stands in three places and is bound once.
                c.execute(u"UPDATE restaurant_orders SET subtotal = (SELECT SUM(line_total) FROM restaurant_order_items "
                          u"WHERE order_id = ?1), total_amount = (SELECT SUM(line_total) FROM restaurant_order_items "
                          u"WHERE order_id = ?1) WHERE id = ?1"_s,
                    {order});
                c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', "
                          u"'RestaurantOrderItem', ?, '{}')"_s,
                    {id});
                c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('UPDATE', "
                          u"'RestaurantOrder', ?, '{}')"_s,
                    {order});
                return 0;
            }));
        });
}
// A fixed count keeps the library from choosing its own, which would change how many lines the
// shared order gathers.
BENCHMARK(BM_AddDish)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_KitchenShowsAMove(benchmark::State& state)
{
    RestaurantEnv& env = restaurantEnv();
    KitchenController kitchen;
    // The first load has to finish, or the count of preparing items taken below would start from a
    // list not yet filled.
    bench::turnUntil([&] { return !kitchen.loading(); });
    std::vector<qint64> tickets;
    waitDish(env.db->run([&tickets](DbConnection& c) {
        // Also finds the pending lines that BM_AddDish left when it ran first. Their ids are
        // higher, so the seeded tickets are used up before them.
        for (const SqlRow& r : c.query(u"SELECT id FROM restaurant_order_items WHERE kot_status = 'pending' ORDER BY id"_s))
            tickets.push_back(r.value(u"id"_s).toLongLong());
    }));
    waitDish(env.db->run([](DbConnection& c) {
        // The copy carries the table's index of the queue.
        c.execute(u"CREATE TABLE IF NOT EXISTS bench_kitchen_items AS SELECT * FROM restaurant_order_items"_s);
        // CREATE TABLE AS copies the rows but no indexes, so this one is made by hand.
        c.execute(u"CREATE INDEX IF NOT EXISTS bench_kitchen_queue ON bench_kitchen_items (kot_status, created_at)"_s);
    }));
    size_t next = 0;
    std::vector<double> ms, rawMs;
    for (auto _ : state) {
        // A pass uses two tickets, one for each side, so both must be left: with 500 tickets the
        // pass at 498 still runs and the one at 500 stops.
        if (next + 1 >= tickets.size()) {
            state.SkipWithError("out of tickets");
            break;
        }
        const qint64 id = tickets[next++];
        const int cooking = int(kitchen.preparingItems().size());
        bool seen = false;
        // Connected before the write, because the signal may already arrive while waitDish runs
        // the event loop. The flag remembers it, and turnUntil then finds it set.
        QMetaObject::Connection c = QObject::connect(&kitchen, &KitchenController::rowsChanged, [&] { seen = true; });
        // Timed from before the write (a one-row update): an upper bound on the time
        // from its commit to the display's new lists.
        QElapsedTimer t;
        t.start();
        waitDish(env.db->run([id](DbConnection& db) {
            db.execute(u"UPDATE restaurant_order_items SET kot_status = 'preparing' WHERE id = ?"_s, {id});
        }));
        bench::turnUntil([&] { return seen; });
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // seen lives for one pass only, so the lambda holding a reference to it must be cut off
        // before the pass ends.
        QObject::disconnect(c);
        // The signal alone does not prove the move: the preparing list must have grown by exactly
        // the one ticket.
        if (int(kitchen.preparingItems().size()) != cooking + 1)
            state.SkipWithError("the move did not show");
        // The baseline: the same one-row update of another ticket, then the kitchen's
        // queue read raw, in an unwatched copy of the items so the display's own re-read
        // does not queue in front of it.
        const qint64 other = tickets[next++];
        t.restart();
        benchmark::DoNotOptimize(waitDish(env.db->run([other](DbConnection& db) {
            db.execute(u"UPDATE bench_kitchen_items SET kot_status = 'preparing' WHERE id = ?"_s, {other});
            // Prepared after the update in the same call, so the read includes the changed status.
            Statement st = db.prepare(u"SELECT id, order_id, name, quantity, kot_status, created_at FROM bench_kitchen_items "
                                      u"WHERE kot_status IN ('pending', 'preparing') ORDER BY created_at ASC, id ASC"_s);
            // Summing the lengths of the name (column 2) and status (column 4) makes the loop
            // fetch the text of every row, and returning the sum keeps that work from being
            // dropped.
            qsizetype n = 0;
            while (st.step())
                n += st.value(2).toString().size() + st.value(4).toString().size();
            return n;
        })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = bench::p95Of(ms);
    // Judged on the medians, so a few slow passes do not decide it; the 95th percentile is only
    // reported.
    bench::checkRatio(state, "kitchen display shows a move", bench::medianOf(ms), "a raw update and read of the queue",
        bench::medianOf(rawMs), 2.0);
}
BENCHMARK(BM_KitchenShowsAMove)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
