// The new-sale form's and the invoice list's hot paths. Run: ./bench/new_sale_bench
// - the invoice list opened over 100,000 local invoices: the model made over the file
//   until its first page and count are in (the screen's open), and until its sums are;
// - a search keystroke and a sort click on that list, each until its new page (and,
//   for the keystroke, its sums) is in;
// - a keystroke of the product search box over 100,000 products (a common letter, a
//   code that matches nothing but its own product, and a text that matches nothing);
// - a keystroke of the customer picker over 50,000 contacts.
#include "core/database/app_database.h"
#include "core/database/db_scope.h"
#include "features/sales/providers/invoice_list_model.h"
#include "features/sales/providers/sale_pickers.h"
#include "main.h"
#include "platform/platform.h"
#include "bench_main.h"
#include "bench_database.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <time.h>
#include <cstdio>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kInvoices = 100000;

struct InvoiceBenchEnv {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    InvoiceBenchEnv()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"invoices"_s}; });
        db = std::make_unique<AppDatabase>();
        QCoro::waitFor(db->ensureOpen());
        QCoro::waitFor(db->transaction([](DbConnection& c) {
            const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toSecsSinceEpoch();
            for (int i = 1; i <= kInvoices; ++i) {
                const double total = 100 + (i * 37) % 9000;
                c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status, "
                          u"created_at, remote_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {u"INV-%1"_s.arg(i, 6, 10, QLatin1Char('0')), i % 5 == 0 ? QVariant() : QVariant(i % 2000 + 1), total, total,
                        i % 3 == 0 ? total : 0.0, i % 3 == 0 ? u"paid"_s : u"sent"_s, start + qint64(i) * 400,
                        u"srv-%1"_s.arg(i)});
            }
            for (int i = 1; i <= 2000; ++i)
                c.execute(u"INSERT INTO customers (id, name) VALUES (?, ?)"_s,
                    {i, (i % 2 ? u"রহিম স্টোর %1"_s : u"Karim Traders %1"_s).arg(i)});
        }));
    }
};

InvoiceBenchEnv& invoiceEnv()
{
    static InvoiceBenchEnv env;
    return env;
}

// The baseline of the list's open: its first page (50 rows, newest first, every column
// read) and the row count, as a hand-written program would ask for them.
double rawInvoicePageMs()
{
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(invoiceEnv().db->run([](DbConnection& c) {
        int n = 0;
        for (const QString& sql : {u"SELECT * FROM invoices ORDER BY created_at DESC LIMIT 50"_s, u"SELECT COUNT(*) FROM invoices"_s}) {
            Statement st = c.prepare(sql);
            while (st.step())
                for (int k = 0; k < st.columnCount(); ++k)
                    n += st.value(k).isValid();
        }
        return n;
    }));
    return double(t.nsecsElapsed()) / 1e6;
}

// What a keystroke or a sort click may take: one frame at 60 Hz.
constexpr double kFrameMs = 1000.0 / 60;

// Runs the event loop until `done`: the list's rows come from the database worker as
// a posted event, which the loop sleeps for (no busy wait beside the worker).
template <class F>
void spinUntil(F done)
{
    bench::turnUntil([&] { return done(); });
}

void BM_InvoiceListOpen(benchmark::State& state)
{
    InvoiceBenchEnv& env = invoiceEnv();
    std::vector<double> ms, withSums, raw;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto model = std::make_unique<InvoiceListModel>(*env.db, nullptr);
        spinUntil([&] { return model->ready(); });
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(model->rowCount());
        // Its sums and contacts come after the page; the baseline waits for them so that
        // nothing of the list's queues before it on the worker.
        spinUntil([&] { return model->settled(); });
        withSums.push_back(double(t.nsecsElapsed()) / 1e6);
        QCoro::waitFor(env.db->run([](DbConnection&) { return 0; }));
        raw.push_back(rawInvoicePageMs());
    }
    std::printf("invoice list open until its sums are in: %.2f ms (median)\n", bench::medianOf(withSums));
    bench::checkRatio(state, "invoice list open", bench::medianOf(ms), "raw page query and count", bench::medianOf(raw), 2.0);
}
BENCHMARK(BM_InvoiceListOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// A model opened and settled, its contacts in (the search's customer half needs them).
std::unique_ptr<InvoiceListModel> openedList()
{
    auto model = std::make_unique<InvoiceListModel>(*invoiceEnv().db, nullptr);
    spinUntil([&] { return model->settled() && !model->names().isEmpty(); });
    return model;
}

// The baseline of a keystroke: what a hand-written program asks the file for the same
// text: the customers whose names hold it, then the count and the sums of the invoices
// whose number holds it or that name one of those customers, and their first page.
double rawInvoiceSearchMs(const QString& text)
{
    QElapsedTimer t;
    t.start();
    QCoro::waitFor(invoiceEnv().db->run([text](DbConnection& c) {
        int n = 0;
        const QString like = u'%' + text + u'%';
        QString where;
        if (!text.isEmpty()) {
            QStringList ids;
            Statement names = c.prepare(u"SELECT id FROM customers WHERE name LIKE ?"_s);
            names.bind(1, like);
            while (names.step())
                ids << QString::number(names.value(0).toLongLong());
            where = u" WHERE invoice_number LIKE ?1"_s + (ids.isEmpty() ? QString() : u" OR customer_id IN ("_s + ids.join(u',') + u')');
        }
        for (const QString& sql : {u"SELECT COUNT(*), TOTAL(grand_total), TOTAL(paid_amount), TOTAL(grand_total - paid_amount) "
                                    u"FROM invoices"_s + where,
                 u"SELECT * FROM invoices"_s + where + u" ORDER BY created_at DESC LIMIT 50"_s}) {
            Statement st = c.prepare(sql);
            if (!text.isEmpty())
                st.bind(1, like);
            while (st.step())
                for (int k = 0; k < st.columnCount(); ++k)
                    n += st.value(k).isValid();
        }
        return n;
    }));
    return double(t.nsecsElapsed()) / 1e6;
}

// The interface thread's own processor time, in milliseconds.
double uiThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// A keystroke: the interface thread's own work (the search handed over, the page and
// figures taken in) must fit in a frame, so typing never stutters; the wait for the
// worker's answer is compared with the same answer asked of the file raw.
void BM_InvoiceListKeystroke(benchmark::State& state)
{
    auto model = openedList();
    const QStringList texts{u"k"_s, u"ka"_s, u"kar"_s, u"inv-0"_s, u"inv-01"_s, u"inv-012"_s, u"রহিম"_s, QString()};
    int i = 0;
    std::vector<double> ms, uiMs, raw;
    for (auto _ : state) {
        const QString text = texts[i++ % texts.size()];
        QElapsedTimer t;
        t.start();
        const double cpu = uiThreadCpuMs();
        model->setSearchText(text);
        spinUntil([&] { return model->settled(); });
        benchmark::DoNotOptimize(model->rowCount());
        uiMs.push_back(uiThreadCpuMs() - cpu);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        QCoro::waitFor(invoiceEnv().db->run([](DbConnection&) { return 0; }));
        raw.push_back(rawInvoiceSearchMs(text));
    }
    std::printf("invoice list keystroke to its page and figures: p95 %.2f ms, a frame %.2f ms\n", bench::p95Of(ms), kFrameMs);
    state.counters["p95_ms"] = bench::p95Of(ms);
    state.counters["raw_p95_ms"] = bench::p95Of(raw);
    const bool ui = bench::checkRatio(state, "invoice list keystroke, the interface thread's work (95th percentile)",
        bench::p95Of(uiMs), "a frame at 60 Hz", kFrameMs, 1.0);
    if (ui)
        bench::checkRatio(state, "invoice list keystroke to its page and figures", bench::medianOf(ms),
            "the same search, count, sums and page raw", bench::medianOf(raw), 2.0);
}
BENCHMARK(BM_InvoiceListKeystroke)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_InvoiceListSortClick(benchmark::State& state)
{
    auto model = openedList();
    const QStringList keys{u"invoice"_s, u"customer"_s, u"total"_s, u"balance"_s, u"status"_s, u"date"_s};
    int i = 0;
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        model->setSort(keys[(i++ / 2) % keys.size()]); // each key twice: both directions
        spinUntil([&] { return model->settled(); });
        benchmark::DoNotOptimize(model->rowCount());
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::checkRatio(state, "invoice list sort click (95th percentile)", bench::p95Of(ms), "a frame at 60 Hz", kFrameMs, 1.0);
}
BENCHMARK(BM_InvoiceListSortClick)->Unit(benchmark::kMillisecond)->Iterations(24);

void BM_ProductSearchKeystroke(benchmark::State& state)
{
    static const std::vector<Product> products = [] {
        std::vector<Product> out;
        for (int i = 1; i <= 100000; ++i) {
            Product p;
            p.id = i;
            p.name = (i % 2 ? u"মিনিকেট চাল %1 কেজি"_s : u"Dishwash Bar %1 g"_s).arg(i);
            p.sku = u"SKU-%1"_s.arg(i);
            p.barcode = u"890%1"_s.arg(i, 9, 10, QLatin1Char('0'));
            out.push_back(std::move(p));
        }
        return out;
    }();
    ProductSearchModel model;
    model.setProducts(products);
    const QStringList texts[] = {{u"d"_s, u"di"_s, u"dis"_s}, {u"890000099999"_s}, {u"zzzz"_s, u"zzzzq"_s}};
    const QStringList& mine = texts[state.range(0)];
    int i = 0, j = 0;
    // The baseline: a plain case-insensitive search of each product's name, SKU and
    // barcode, the matching positions kept.
    bench::inTurns(state, "product search keystroke, 100,000, case " + std::to_string(state.range(0)),
        "a plain case-insensitive search", 1.5,
        [&] {
            model.setQuery(mine[i++ % mine.size()]);
            benchmark::DoNotOptimize(model.rowCount());
        },
        [&] {
            const QString q = mine[j++ % mine.size()];
            std::vector<int> kept;
            for (int k = 0; k < int(products.size()); ++k) {
                const Product& p = products[size_t(k)];
                if (p.name.contains(q, Qt::CaseInsensitive) || p.sku.value_or(QString()).contains(q, Qt::CaseInsensitive)
                    || p.barcode.value_or(QString()).contains(q, Qt::CaseInsensitive))
                    kept.push_back(k);
            }
            benchmark::DoNotOptimize(kept.data());
        });
}
BENCHMARK(BM_ProductSearchKeystroke)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_CustomerPickerKeystroke(benchmark::State& state)
{
    std::vector<Customer> rows;
    for (int i = 1; i <= 50000; ++i) {
        Customer c;
        c.id = i;
        c.name = (i % 2 ? u"রহিম স্টোর %1"_s : u"Karim Traders %1"_s).arg(i);
        c.contactType = i % 7 == 0 ? u"supplier"_s : u"customer"_s;
        c.phone = u"017%1"_s.arg(10000000 + i);
        c.areaZone = i % 3 ? u"মিরপুর"_s : u"Station Road"_s;
        rows.push_back(std::move(c));
    }
    CustomerPickerModel model;
    model.setContacts(rows);
    const QStringList texts{u"k"_s, u"ka"_s, u"karim t"_s, u"017"_s, u"zzz"_s, QString()};
    int i = 0, j = 0;
    // The baseline: a plain case-insensitive search of each customer's name, phone and
    // area, the matching positions kept.
    bench::inTurns(state, "customer picker keystroke, 50,000", "a plain case-insensitive search", 1.5,
        [&] {
            model.setQuery(texts[i++ % texts.size()]);
            benchmark::DoNotOptimize(model.rowCount());
        },
        [&] {
            const QString q = texts[j++ % texts.size()];
            std::vector<int> kept;
            for (int k = 0; k < int(rows.size()); ++k) {
                const Customer& c = rows[size_t(k)];
                if (c.contactType == u"supplier"_s)
                    continue;
                if (q.isEmpty() || c.name.contains(q, Qt::CaseInsensitive) || c.phone.value_or(QString()).contains(q, Qt::CaseInsensitive)
                    || c.areaZone.value_or(QString()).contains(q, Qt::CaseInsensitive))
                    kept.push_back(k);
            }
            benchmark::DoNotOptimize(kept.data());
        });
}
BENCHMARK(BM_CustomerPickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
