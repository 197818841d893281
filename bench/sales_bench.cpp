// Local sales on a real encrypted file: a sale of 10 tracked lines with batches
// recorded through the invoice repository (header, lines read back, stock ledger, batch
// draws, outbox row, one transaction) against the same rows written raw in one
// transaction in the same run; and a line change on a 200-line cart with 200 active
// promotions, from the call to the new totals.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "features/sales/data/invoice_repository.h"
#include "features/sales/providers/cart_notifier.h"
#include "main.h"
#include "platform/platform.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Seeding, the measured sale and the raw sale all loop over products 1 to kLines. The totals of
// 1000 written as literals below are ten lines of 100, so they must change along with it.
constexpr int kLines = 10;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

using bench::p95Of;

// Owns its database directly. Members are destroyed in reverse order, so db goes before the
// directory that holds its file.
struct SalesEnv {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    SalesEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        // Set before the database is constructed and opened, so that the scope inputs are there
        // when it needs them.
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"sales"_s}; });
        db = std::make_unique<AppDatabase>();
        wait(db->ensureOpen());
        wait(db->transaction([](DbConnection& c) {
            for (int p = 1; p <= kLines; ++p) {
                // Ids are given explicitly so that the sale lines can name products 1 to 10. A
                // stock of 1e9 cannot run out at two units a sale.
                c.execute(u"INSERT INTO products (id, name, track_inventory, current_stock, vat_rate, remote_id) "
                          u"VALUES (?, ?, 1, 1e9, 15, ?)"_s,
                    {p, u"Product "_s + QString::number(p), u"srv-p"_s + QString::number(p)});
                // Three batches per product, expiring on 1, 2 and 3 January 2027. On a fresh file
                // their ids run on from 1, so product p has (p - 1) * 3 + 1 to (p - 1) * 3 + 3;
                // writeRaw counts on this.
                for (int b = 0; b < 3; ++b)
                    c.execute(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) "
                              u"VALUES (?, ?, ?, 1e9, 1e9)"_s,
                        {p, u"B"_s + QString::number(b), QDateTime(QDate(2027, 1, 1 + b), QTime(0, 0)).toSecsSinceEpoch()});
            }
        }));
    }
};

// Each line is 2 units at 50, so 100, with 15 % VAT, which matches the quantity and price that
// writeRaw puts in its rows.
std::vector<InvoiceItemsCompanion> saleLines()
{
    std::vector<InvoiceItemData> items;
    for (int p = 1; p <= kLines; ++p)
        items.push_back({p, u"Product "_s + QString::number(p), 2, 50, 100, 15});
    return InvoiceService::lines(items);
}

// The same rows as a sale writes, by plain prepared statements in one transaction.
void writeRaw(DbConnection& c, int serial)
{
    // For ten lines this makes 52 writes: the header, five statements per product, and the
    // invoice's outbox row. All of them share one commit, as the measured sale's do.
    c.transaction([serial](DbConnection& tx) {
        // The prefix keeps these numbers apart from the INV-B- ones of the measured side, which
        // may have the same serial in the same file.
        const QString number = u"RAW-"_s + QString::number(serial);
        tx.execute(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, status) VALUES (?, 1000, 1000, 'Pending')"_s,
            {number});
        // Read before the loop, whose inserts replace the last row id; the lines and the final
        // outbox row both need the invoice's id.
        const qint64 id = tx.lastInsertRowId();
        for (int p = 1; p <= kLines; ++p) {
            tx.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                       u"VALUES (?, ?, ?, 2, 50, 100)"_s,
                {id, p, u"Product "_s + QString::number(p)});
            tx.execute(u"UPDATE products SET current_stock = current_stock - 2 WHERE id = ?"_s, {p});
            tx.execute(u"INSERT INTO stock_movements (product_id, product_name, movement_type, quantity, stock_before, "
                       u"stock_after, reference_type, reference_no) VALUES (?, 'x', 'out', 2, 0, 0, 'invoice', ?)"_s,
                {p, number});
            // The product's first batch, which is also the earliest to expire: product 4 draws
            // from batch (4 - 1) * 3 + 1 = 10.
            tx.execute(u"UPDATE batches SET current_qty = current_qty - 2 WHERE id = ?"_s, {(p - 1) * 3 + 1});
            tx.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', 'BatchConsume', ?, ?)"_s,
                {(p - 1) * 3 + 1, u"{\"items\":[{\"batchLocalId\":1,\"take\":2}]}"_s});
        }
        // Written last, after the lines and draws. Each sale gets a new UUID as its request id.
        tx.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload, client_request_id) "
                   u"VALUES ('CREATE', 'Invoice', ?, ?, ?)"_s,
            {id, u"{\"items\":[]}"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)});
    });
}

void BM_CreateInvoiceAgainstRaw(benchmark::State& state)
{
    // A new file for each call, so the sales start from the seeded stock. It is declared before
    // repo, which refers to its database and so must be destroyed first.
    SalesEnv env;
    InvoiceRepository repo(*env.db);
    // Built once outside the timed part and used again for every sale; only the invoice number
    // changes.
    const auto lines = saleLines();
    bench::measureAgainstRaw(
        state, "sale commit", 1.25,
        [&](int serial) {
            wait(repo.createInvoiceWithItems(
                InvoiceService::header(u"INV-B-"_s + QString::number(serial), std::nullopt, 1000, 0, 1000), lines));
        },
        [&](int serial) { wait(env.db->run([serial](DbConnection& c) { writeRaw(c, serial); })); });
}
// A fixed count, so the invoice tables that both sides fill grow by a known amount.
BENCHMARK(BM_CreateInvoiceAgainstRaw)->Iterations(300)->Unit(benchmark::kMillisecond);

// Feeds the cart from memory, so no database read enters the timing. The references it returns
// point into its own members and hold while the cart owns it.
class BenchPricing final : public CartPricingSource {
public:
    explicit BenchPricing(PreparedPromotions p) : m_promotions(std::move(p)) { }
    // Stays empty, so no price list takes part and the lines keep the prices they were added with.
    const std::vector<PriceListItem>& slabs() override { return m_slabs; }
    const PreparedPromotions& promotions() override { return m_promotions; }
    QString tradeType() override { return u"retail"_s; }
    // Read afresh on each call. The promotions run from three days before to three days after, so
    // none starts or ends during the run.
    QDateTime now() override { return QDateTime::currentDateTime(); }

private:
    std::vector<PriceListItem> m_slabs;
    PreparedPromotions m_promotions;
};

void BM_CartLineChange(benchmark::State& state)
{
    // 200 promotions in force: one for each of the first 150 products (percent, flat,
    // buy-get in turn, with dates), and 50 bill promotions with minimums.
    std::vector<Promotion> list;
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 200; ++i) {
        Promotion p;
        p.name = u"P"_s + QString::number(i);
        // The turn goes on through the bill promotions too: 150 is percent, 151 flat and 152
        // buy-get.
        p.type = i % 3 == 0 ? u"percent"_s : i % 3 == 1 ? u"flat"_s : u"buy_x_get_y"_s;
        p.value = 5 + i % 10;
        p.buyQty = 2;
        p.getQty = 1;
        // Bill minimums rise in steps of 100, from 100 at i = 150 to 5,000 at i = 199, so how many
        // of them apply depends on the cart's total.
        p.minAmount = i >= 150 ? 100.0 * (i - 149) : 0;
        // An empty product id is what marks a bill promotion; plainTotal below tells the two kinds
        // apart by it.
        p.productId = i < 150 ? std::optional<qint64>(i + 1) : std::nullopt;
        p.startDate = now.addDays(-3);
        p.endDate = now.addDays(3);
        p.isActive = true;
        list.push_back(p);
    }
    CartNotifier cart(std::make_unique<BenchPricing>(PreparedPromotions(list)));
    // Items 1 to 150 have one promotion each and 151 to 200 none. The price, quantity and VAT
    // formulas are repeated for the plain lines below, and the two must stay the same.
    for (int i = 1; i <= 200; ++i) {
        Product p;
        p.id = i;
        p.name = u"Item "_s + QString::number(i);
        p.salePrice = 10 + i % 37;
        p.vatRate = i % 2 ? 15 : 5;
        cart.addItemWithDetails(p, 1 + i % 5, p.salePrice);
    }
    // The baseline: the same 200 lines priced again by a plain loop, each line's
    // promotions found by scanning the list, then the bill promotions by their minimum.
    struct PlainLine {
        qint64 id;
        double price, qty, vat;
    };
    std::vector<PlainLine> plain;
    for (int i = 1; i <= 200; ++i)
        plain.push_back({i, double(10 + i % 37), double(1 + i % 5), i % 2 ? 15.0 : 5.0});
    const auto plainTotal = [&] {
        double total = 0;
        for (const PlainLine& l : plain) {
            const double gross = l.price * l.qty;
            double best = 0;
            for (const Promotion& p : list) {
                // An empty optional is unequal to every id, so bill promotions are passed over
                // here. The dates are dereferenced unchecked, which holds because every promotion
                // above sets both.
                if (p.productId != l.id || !p.isActive || now < *p.startDate || now > *p.endDate)
                    continue;
                // Percent is taken off the gross; flat is per unit and stops at the gross; buy-get
                // frees whole groups only: 5 units at buy 2 get 1 make floor(5 / 3) = 1 free unit,
                // and 9 make 3.
                const double off = p.type == u"percent"_s ? gross * p.value / 100
                    : p.type == u"flat"_s                 ? std::min(gross, p.value * l.qty)
                                                          : std::floor(l.qty / (p.buyQty + p.getQty)) * p.getQty * l.price;
                // Discounts do not add up: the line gets the largest one, or 0 if none applies.
                best = std::max(best, off);
            }
            // VAT is charged after the discount: a gross of 100 with 10 off at 15 % adds 103.5.
            total += (gross - best) * (1 + l.vat / 100);
        }
        double bill = 0;
        for (const Promotion& p : list)
            if (!p.productId && total >= p.minAmount)
                bill = std::max(bill, p.type == u"percent"_s ? total * p.value / 100 : p.value);
        return total - bill;
    };
    // One counter per side, so both go through the same sequence of lines and quantities whichever
    // runs first in a turn.
    int k = 0, m = 0;
    bench::inTurns(state, "cart line change, 200 lines, 200 promotions", "the cart priced again by a plain loop", 2.0,
        [&] {
            // Takes the products in order with quantities 1 to 9. As 200 leaves 2 when divided by
            // 9, a line has another quantity on each return: product 1 gets 1, then 3, then 5.
            cart.updateQuantity(1 + k % 200, 1 + k % 9);
            benchmark::DoNotOptimize(cart.state().grandTotal());
            ++k;
        },
        [&] {
            // Index m % 200 holds product m % 200 + 1, the line the cart changes at the same step.
            plain[size_t(m % 200)].qty = 1 + m % 9;
            benchmark::DoNotOptimize(plainTotal());
            ++m;
        });
    // Shows the discount of the last state, so a run in which no promotion took effect can be told
    // from the report.
    state.counters["promo"] = cart.state().promoDiscount();
}
BENCHMARK(BM_CartLineChange)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
