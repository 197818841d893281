// Stock control in a real encrypted file: a 100-line adjustment recorded through the
// store (header, lines, stock changes, movements, outbox row in one transaction)
// beside the same rows written raw in one transaction, in the same run; and the
// movement list's filter over 200,000 movements, keystroke by keystroke, with the
// delivery that folds the searched texts once.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/database/generated/catalogue.g.h"
#include "features/inventory/data/stock_repository.h"
#include "features/inventory/providers/stock_provider.h"
#include "main.h"
#include "platform/platform.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <sqlite3.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kProducts = 100;
constexpr int kMovements = 200000;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct StockEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    StockEnv()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"stock"_s}; });
        auto fresh = std::make_unique<AppDatabase>();
        db = fresh.get();
        setDatabaseForTests(std::move(fresh));
        wait(db->ensureOpen());
        wait(db->transaction([](DbConnection& c) {
            for (int i = 1; i <= kProducts; ++i)
                c.execute(u"INSERT INTO products (id, name, current_stock, remote_id) VALUES (?, ?, 50, ?)"_s,
                    {i, u"পণ্য Product "_s + QString::number(i), u"p-"_s + QString::number(i)});
            for (int i = 0; i < kMovements; ++i) {
                const int p = 1 + i % kProducts;
                c.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, "
                          u"reference_no, quantity, stock_before, stock_after, date) VALUES (?, ?, ?, ?, ?, ?, 10, 9, ?)"_s,
                    {p, u"পণ্য Product "_s + QString::number(p), i % 3 ? u"out"_s : u"in"_s, i % 3 ? u"invoice"_s : u"grn"_s,
                        (i % 3 ? u"INV-"_s : u"GRN-"_s) + QString::number(100000 + i), 1 + i % 5, 1700000000 + i});
            }
        }));
    }
};

StockEnv& stockEnv()
{
    static StockEnv* e = new StockEnv();
    return *e;
}

std::vector<StockAdjustmentItemsCompanion> hundredLines()
{
    std::vector<StockAdjustmentItemsCompanion> lines;
    for (int i = 1; i <= kProducts; ++i)
        lines.push_back(StockAdjustmentItemsCompanion::insert(
            0, i, u"পণ্য Product "_s + QString::number(i), 50, 1, i % 2 ? u"increase"_s : u"decrease"_s));
    return lines;
}

void BM_Adjustment100Lines(benchmark::State& state)
{
    AppDatabase& db = *stockEnv().db;
    const auto lines = hundredLines();
    int n = 0;
    for (auto _ : state) {
        const QString number = u"ADJ-B-"_s + QString::number(++n);
        wait(db.run([&](DbConnection& c) {
            return StockRepository::createAdjustmentWithItems(c, StockAdjustmentsCompanion::insert(number, u"correction"_s), lines);
        }));
    }
}

// The same rows as plain prepared statements in one transaction: what the store may
// not exceed twice.
void BM_Raw100Lines(benchmark::State& state)
{
    AppDatabase& db = *stockEnv().db;
    int n = 0;
    for (auto _ : state) {
        const QString number = u"ADJ-R-"_s + QString::number(++n);
        wait(db.transaction([&](DbConnection& c) {
            c.execute(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES (?, 'correction')"_s, {number});
            const qint64 id = c.lastInsertRowId();
            sqlite3* h = c.handle();
            sqlite3_stmt* line = nullptr;
            sqlite3_stmt* stock = nullptr;
            sqlite3_stmt* move = nullptr;
            sqlite3_prepare_v2(h, "INSERT INTO stock_adjustment_items (adjustment_id, product_id, product_name, current_qty, "
                                  "adjusted_qty, adjustment_type) VALUES (?, ?, ?, 50, 1, ?)", -1, &line, nullptr);
            sqlite3_prepare_v2(h, "UPDATE products SET current_stock = ? WHERE id = ?", -1, &stock, nullptr);
            sqlite3_prepare_v2(h, "INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, "
                                  "reference_no, quantity, stock_before, stock_after) VALUES (?, ?, 'adjustment', "
                                  "'adjustment', ?, 1, 50, 51)", -1, &move, nullptr);
            const QByteArray no = number.toUtf8();
            for (int i = 1; i <= kProducts; ++i) {
                const QByteArray name = (u"পণ্য Product "_s + QString::number(i)).toUtf8();
                sqlite3_bind_int64(line, 1, id);
                sqlite3_bind_int64(line, 2, i);
                sqlite3_bind_text(line, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 4, i % 2 ? "increase" : "decrease", -1, SQLITE_STATIC);
                sqlite3_step(line);
                sqlite3_reset(line);
                sqlite3_bind_double(stock, 1, 51);
                sqlite3_bind_int64(stock, 2, i);
                sqlite3_step(stock);
                sqlite3_reset(stock);
                sqlite3_bind_int64(move, 1, i);
                sqlite3_bind_text(move, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(move, 3, no.constData(), int(no.size()), SQLITE_TRANSIENT);
                sqlite3_step(move);
                sqlite3_reset(move);
            }
            sqlite3_finalize(line);
            sqlite3_finalize(stock);
            sqlite3_finalize(move);
            c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', "
                      u"'StockAdjustment', ?, '{}')"_s,
                {id});
        }));
    }
}

// A search typed letter by letter over the loaded list: the time of each keystroke.
void BM_MovementFilterKeystroke(benchmark::State& state)
{
    stockEnv();
    StockMovementListController ctl;
    QElapsedTimer loading;
    loading.start();
    while (ctl.total() < kMovements && loading.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QString typed = u"inv-1234"_s;
    int k = 0;
    for (auto _ : state) {
        const QString text = typed.left(1 + k % typed.size());
        ++k;
        const auto start = std::chrono::steady_clock::now();
        ctl.search(text);
        benchmark::DoNotOptimize(ctl.count());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// A new delivery of all movements: the texts are folded again, once, and the filter
// re-applied.
void BM_MovementDelivery(benchmark::State& state)
{
    stockEnv();
    StockMovementListController ctl;
    std::vector<StockMovement> rows = wait(stockEnv().db->select(StockMovementsTable(), u"ORDER BY date DESC, id DESC"_s));
    ctl.search(u"inv-12"_s);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ctl.setRows(rows);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

} // namespace

BENCHMARK(BM_Adjustment100Lines)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Raw100Lines)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Adjustment100Lines)->Unit(benchmark::kMillisecond)->Iterations(30)->Name("BM_Adjustment100Lines_again");
BENCHMARK(BM_MovementFilterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(32);
BENCHMARK(BM_MovementDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
