// A goods received note of 200 tracked lines on a real encrypted file, recorded through
// the note repository (header, lines, stock ledger, lines read back, payload, outbox
// row, one transaction) against the same rows written raw in one transaction in the
// same run.
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "features/purchases/data/grn_repository.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Compares the repository's way of storing a note with hand-written SQL on the same database.
// GrnEnv seeds one supplier and 200 products, noteLines() builds the lines once, and
// measureAgainstRaw is handed one callback for each side. Both callbacks take a serial that goes
// into the note's number, and both write against the same supplier and products, so the product
// ids and quantities in the two must stay in step.
constexpr int kGrnLines = 200;

template <class T>
T waitGrn(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// dir is declared before db, so the database is destroyed first and its temporary directory is
// removed after it.
struct GrnEnv {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    GrnEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"grn"_s}; });
        db = std::make_unique<AppDatabase>();
        waitGrn(db->ensureOpen());
        waitGrn(db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO customers (id, name, contact_type, remote_id) VALUES (1, 'Vendor', 'supplier', 'srv-v')"_s);
            // The ids are set by hand from 1 to 200 because both sides name products by those
            // numbers.
            for (int p = 1; p <= kGrnLines; ++p)
                c.execute(u"INSERT INTO products (id, name, track_inventory, current_stock, cost_price, remote_id) "
                          u"VALUES (?, ?, 1, 0, 40, ?)"_s,
                    {p, u"Product "_s + QString::number(p), u"srv-p"_s + QString::number(p)});
        }));
    }
};

// Quantity 3 at cost 40 makes 120 a line and 24,000 for 200 lines, the figures written as
// constants in writeRawNote().
std::vector<GrnItemsCompanion> noteLines()
{
    std::vector<GrnCartItem> items;
    for (int p = 1; p <= kGrnLines; ++p)
        items.push_back(GrnCartItem::make(p, u"Product "_s + QString::number(p), 40).copyWith(3));
    return GrnService::lines(items);
}

// The same rows as a note writes, by plain prepared statements in one transaction.
void writeRawNote(DbConnection& c, int serial)
{
    // The transaction is opened here, so the benchmark calls this through run() and not through
    // the database's own transaction().
    c.transaction([serial](DbConnection& tx) {
        const QString number = u"RAW-"_s + QString::number(serial);
        tx.execute(u"INSERT INTO goods_received_notes (grn_no, supplier_id, total_amount) VALUES (?, 1, 24000)"_s, {number});
        // Read before the next insert, which would replace it with a line's id.
        const qint64 id = tx.lastInsertRowId();
        // Three statements a line: 600 in all, and 602 with the header and the outbox row.
        for (int p = 1; p <= kGrnLines; ++p) {
            tx.execute(u"INSERT INTO grn_items (grn_id, product_id, product_name, ordered_qty, received_qty, unit_cost, total) "
                       u"VALUES (?, ?, ?, 1, 3, 40, 120)"_s,
                {id, p, u"Product "_s + QString::number(p)});
            tx.execute(u"UPDATE products SET current_stock = current_stock + 3 WHERE id = ?"_s, {p});
            tx.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, quantity, stock_before, "
                       u"stock_after, reference_type, reference_no) VALUES (?, 'x', 'in', 3, 0, 0, 'grn', ?)"_s,
                {p, number});
        }
        // The payload is a constant, so building it costs the raw side nothing; the request id is
        // new for each row.
        tx.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload, client_request_id) "
                   u"VALUES ('CREATE', 'GRN', ?, ?, ?)"_s,
            {id, u"{\"items\":[]}"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)});
    });
}

void BM_CreateGrnAgainstRaw(benchmark::State& state)
{
    GrnEnv env;
    GrnRepository repo(*env.db);
    const auto lines = noteLines();
    bench::measureAgainstRaw(
        state, "goods received note of 200 lines", 2.0,
        [&](int serial) {
            waitGrn(repo.createGrnWithItems(
                GoodsReceivedNotesCompanion::insert(u"GRN-B-"_s + QString::number(serial), 1), lines));
        },
        [&](int serial) { waitGrn(env.db->run([serial](DbConnection& c) { writeRawNote(c, serial); })); });
}
BENCHMARK(BM_CreateGrnAgainstRaw)->Iterations(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
