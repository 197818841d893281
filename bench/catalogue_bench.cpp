// The catalogue on 100,000 products in a real encrypted file: the product list from
// its controller to its first page on screen with the summary counts (each sort and a
// search), each keystroke of the list's search, the live list's re-delivery after a
// commit that changed it, and the picker's answer to each keystroke of a search typed
// letter by letter. The process is prepared as the program prepares it (TZ).
// Its limits (a category sorted by price or date open within 60 ms, a search before the
// index is made within 120 ms) are enforced by
// tests/features/inventory/catalogue_limits_test, which fails when one is broken.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/database/generated/catalogue.g.h"
#include "core/network/api_config.h"
#include "features/inventory/data/product_list_index.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/inventory/providers/product_picker_controller.h"
#include "features/inventory/providers/product_picker_model.h"
#include "main.h"
#include "platform/platform.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_ratio.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kRows = 100000;

template <class T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

const QStringList kWords{u"চাল"_s, u"ডাল"_s, u"তেল"_s, u"Soap"_s, u"Shampoo"_s, u"Biscuit"_s, u"Tea"_s, u"Cotton"_s,
    u"শার্ট"_s, u"Rice"_s, u"Flour"_s, u"Sugar"_s};

struct Env {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    Env()
    {
        Platform::setDirectories(Directories::under(dir.path()));
        Platform::directories().ensureExist();
        Platform::setSecureStorage(std::make_shared<MemorySecureStorage>());
        Platform::setPreferences(std::make_shared<MemoryPreferences>());
        // The list asks the server for category names; here nothing answers.
        ApiConfig::setServerUrl(u"http://127.0.0.1:9"_s);
        setDbScopeInputsSource([] { return DbScopeInputs{u"https://bench.test/api"_s, u"catalogue"_s}; });
        auto fresh = std::make_unique<AppDatabase>();
        db = fresh.get();
        setDatabaseForTests(std::move(fresh));
        wait(db->ensureOpen());
        wait(db->transaction([](DbConnection& c) {
            for (int i = 0; i < kRows; ++i) {
                const QString n = QString::number(i);
                ProductsCompanion r = ProductsCompanion::insert(kWords[i % kWords.size()] + u' ' + n);
                r.remoteId = u"p-"_s + n;
                r.sku = u"SKU-"_s + n;
                r.barcode = u"890"_s + n.rightJustified(9, u'0');
                r.brand = kWords[(i / 7) % kWords.size()];
                r.categoryId = u"c"_s + QString::number(i % 20);
                r.costPrice = 80.0 + i % 100;
                r.salePrice = 100.0 + i % 100;
                r.vatRate = 15.0;
                r.currentStock = double(i % 50);
                r.reorderLevel = double(i % 7);
                r.isSynced = true;
                c.insert(r);
            }
        }));
    }
};

Env& env()
{
    static Env e;
    return e;
}

void putMedian(benchmark::State& state, std::vector<double> samples);

// What the list is asked for: a sort, and a search, a category, a brand or a stock state.
struct ListFilter {
    QString sort, category, brand, stock, search;
};

// The baseline of a list open: the same first page (20 rows, every column read) and its
// row count as a hand-written program would ask for them, with the same filter.
double rawPageMs(const ListFilter& f)
{
    QStringList where;
    QVariantList args;
    if (!f.search.isEmpty()) {
        where << u"(name LIKE ?1 OR sku LIKE ?1 OR barcode LIKE ?1 OR brand LIKE ?1)"_s;
        args << u"%"_s + f.search + u"%"_s;
    }
    if (!f.category.isEmpty())
        where << u"category_id = '"_s + f.category + u"'"_s;
    if (!f.brand.isEmpty())
        where << u"lower(trim(brand)) = lower('"_s + f.brand + u"')"_s;
    if (f.stock == u"low"_s)
        where << u"(track_inventory = 1 AND current_stock > 0 AND reorder_level > 0 AND current_stock <= reorder_level)"_s;
    else if (f.stock == u"out"_s)
        where << u"(track_inventory = 1 AND current_stock <= 0)"_s;
    const QString base = where.isEmpty() ? QString() : u" WHERE "_s + where.join(u" AND "_s);
    const QStringList sort = (f.sort.isEmpty() ? u"name:ASC"_s : f.sort).split(u':');
    const QString column = sort[0] == u"salePrice"_s ? u"sale_price"_s
        : sort[0] == u"createdAt"_s                  ? u"created_at"_s
        : sort[0] == u"sku"_s                        ? u"sku"_s
                                                     : u"name"_s;
    const QString order = u" ORDER BY "_s + column + u' ' + sort.value(1) + u", id LIMIT 20"_s;
    QElapsedTimer t;
    t.start();
    wait(env().db->run([&](DbConnection& c) {
        int n = 0;
        for (const QString& sql : {u"SELECT * FROM products"_s + base + order, u"SELECT COUNT(*) FROM products"_s + base}) {
            Statement st = c.prepare(sql);
            for (int i = 0; i < args.size(); ++i)
                st.bind(i + 1, args[i]);
            while (st.step())
                for (int k = 0; k < st.columnCount(); ++k)
                    n += st.value(k).isValid();
        }
        return n;
    }));
    return double(t.nsecsElapsed()) / 1e6;
}

// From the screen's controller being made (and set up by `configure`) to its first
// page delivered; a filter may match nothing, so the page is there once it stops loading.
// Each turn also times the raw page of the same filter.
template <class Configure>
void timeListOpen(benchmark::State& state, const ListFilter& f, Configure configure)
{
    env();
    std::vector<double> samples, raw;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ProductListController list;
        configure(list);
        bench::turnUntil([&] { return !list.loading(); });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        state.counters["rows"] = double(list.rows().size());
        raw.push_back(rawPageMs(f));
    }
    state.counters["first_ms"] = samples.front();
    putMedian(state, samples);
    bench::checkRatio(state, "product list opens, " + f.sort.toStdString() + (f.search.isEmpty() ? "" : " search " + f.search.toStdString())
            + (f.category.isEmpty() ? "" : " category") + (f.brand.isEmpty() ? "" : " brand")
            + (f.stock.isEmpty() ? "" : " " + f.stock.toStdString() + " stock"),
        bench::medianOf(samples), "raw page query and count", bench::medianOf(raw), 1.5);
}

void BM_ListOpens(benchmark::State& state, QString sort, QString search)
{
    timeListOpen(state, ListFilter{sort, {}, {}, {}, search}, [&](ProductListController& list) {
        if (sort != u"name:ASC"_s)
            list.setSort(sort);
        if (!search.isEmpty())
            list.setSearch(search);
    });
}

// The list opened on a filter as the toolbar sets it: a category (a twentieth of the
// products), a brand or a stock state, with a sort other than the name's, once the
// search index is made.
void BM_ListOpensFiltered(benchmark::State& state, ListFilter f)
{
    // As after the session's start: the search index was made when the database opened.
    env();
    wait(ProductRepository(*env().db).prepareSearch());
    timeListOpen(state, f, [&](ProductListController& list) {
        list.setSort(f.sort);
        if (!f.category.isEmpty())
            list.setCategory(f.category);
        if (!f.brand.isEmpty())
            list.setBrand(f.brand);
        if (!f.stock.isEmpty())
            list.setStockState(f.stock);
    });
}

// Times `work` from a state without the search index, once per iteration.
template <class Work>
void timeFromNoIndex(benchmark::State& state, Work work)
{
    env();
    std::vector<double> samples;
    for (auto _ : state) {
        wait(env().db->run([](DbConnection&) { ProductListIndex::dropForTests(); }));
        QElapsedTimer t;
        t.start();
        work();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    putMedian(state, samples);
}

// A search typed before the list's idle warm-up made the search index: from the query's
// change to its page, the index made first (one pass over the products).
void BM_ListSearchCold(benchmark::State& state)
{
    timeFromNoIndex(state, [] {
        const LocalProductPage page = wait(env().db->run([](DbConnection& c) {
            ProductQuery q = ProductQuery::initial();
            q.search = u"soap"_s;
            return ProductRepository::readPage(c, q);
        }));
        benchmark::DoNotOptimize(page.total);
    });
    std::vector<double> raw;
    for (int i = 0; i < 5; ++i)
        raw.push_back(rawPageMs(ListFilter{u"name:ASC"_s, {}, {}, {}, u"soap"_s}));
    bench::checkRatio(state, "product list search before the index", state.counters["median_ms"], "raw page query and count",
        bench::medianOf(raw), 1.5);
}

// The list's idle warm-up of the search index (in steps between other work), from its
// start to the index complete: a search typed after it finds the index made.
// The baseline of a whole read of the products' searched texts: one raw pass over the
// columns the index holds.
double rawSearchedColumnsMs()
{
    return bench::msOf([] {
        benchmark::DoNotOptimize(wait(env().db->run([](DbConnection& c) {
            Statement st = c.prepare(u"SELECT id, name, name_bn, sku, barcode, brand FROM products"_s);
            qsizetype n = 0;
            while (st.step())
                for (int k = 1; k < st.columnCount(); ++k)
                    n += st.value(k).toString().size();
            return n;
        })));
    });
}

void BM_SearchWarmUp(benchmark::State& state)
{
    timeFromNoIndex(state, [] { wait(ProductRepository(*env().db).prepareSearch()); });
    std::vector<double> raw;
    for (int i = 0; i < 5; ++i)
        raw.push_back(rawSearchedColumnsMs());
    bench::checkRatio(state, "product search index warmed up", state.counters["median_ms"],
        "one raw pass over the searched columns", bench::medianOf(raw), 2.0);
}

// What the search index of 100,000 products holds in memory, once complete.
void BM_SearchIndexMemory(benchmark::State& state)
{
    env();
    size_t bytes = 0;
    for (auto _ : state) {
        wait(env().db->run([](DbConnection&) { ProductListIndex::dropForTests(); }));
        wait(ProductRepository(*env().db).prepareSearch());
        bytes = wait(env().db->run([](DbConnection&) { return ProductListIndex::footprintBytes(); }));
    }
    state.counters["index_mb"] = double(bytes) / (1024.0 * 1024.0);
    state.counters["bytes_per_product"] = double(bytes) / kRows;
}

// Waits for the list's page of the query it holds now.
void settle(ProductListController& list)
{
    bench::turnUntil([&] { return !list.loading() && !list.rows().isEmpty(); });
}

void putMedian(benchmark::State& state, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["worst_ms"] = samples.back();
}

// One keystroke of the list's search ("soap 12" typed letter by letter after the
// field's pause): from the query's change to the new page with its counts.
void BM_ListSearchKeystroke(benchmark::State& state)
{
    env();
    ProductListController list;
    settle(list);
    const QString typed = u"soap 12"_s;
    std::vector<double> samples, raw;
    int i = 0;
    for (auto _ : state) {
        const QString text = typed.left(1 + i % typed.size());
        ++i;
        bool got = false;
        const auto c = QObject::connect(&list, &ProductListController::pageChanged, [&] { got = true; });
        QElapsedTimer t;
        t.start();
        list.setSearch(text);
        bench::turnUntil([&] { return got && !list.loading(); });
        const double ms = double(t.nsecsElapsed()) / 1e6;
        QObject::disconnect(c);
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        raw.push_back(rawPageMs({u"name"_s, {}, {}, {}, text}));
    }
    putMedian(state, samples);
    bench::checkRatio(state, "product list search keystroke", bench::medianOf(samples), "raw page query and count",
        bench::medianOf(raw), 1.5);
}

// From a commit that changes one product's price on the worker to the signal of the
// live value that shows it, on the interface thread; the median and the worst, against
// `rawRead` (what a hand-written screen would read again after the change) in turns.
template <class Sender, class Signal, class RawRead>
void timeRedeliveries(benchmark::State& state, const std::string& what, double goal, AppDatabase& db, qint64 productId,
    Sender* sender, Signal signal, RawRead rawRead)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<Clock::rep> committed{0};
    Clock::time_point delivered;
    bool got = false;
    const auto c = QObject::connect(sender, signal, [&] {
        delivered = Clock::now();
        got = true;
    });
    std::vector<double> samples, raw;
    int i = 0;
    for (auto _ : state) {
        got = false;
        const double price = 100.0 + ++i;
        wait(db.run([&committed, price, productId](DbConnection& conn) {
            conn.update(ProductsCompanion{.salePrice = price}, u"id = ?"_s, {productId});
            committed = Clock::now().time_since_epoch().count();
        }));
        bench::turnUntil([&] { return got; });
        const double ms
            = std::chrono::duration<double, std::milli>(delivered - Clock::time_point(Clock::duration(committed.load()))).count();
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000);
        raw.push_back(bench::msOf(rawRead));
    }
    QObject::disconnect(c);
    putMedian(state, samples);
    bench::checkRatio(state, what, bench::medianOf(samples), "the same rows read again raw", bench::medianOf(raw), goal);
}

// A product on the open page of the list, with its counts over 100,000 products.
void BM_ListRedelivers(benchmark::State& state)
{
    env();
    ProductListController list;
    settle(list);
    const qint64 id = list.rows().first().toMap().value(u"localId"_s).toLongLong();
    timeRedeliveries(state, "product list redelivers a changed price", 1.5, *env().db, id, &list,
        &ProductListController::pageChanged, [] { rawPageMs({u"name:ASC"_s, {}, {}, {}, {}}); });
}

// The live list of a shop's whole catalogue as the offline screens watch it (the
// picker, the counter), at 1,000 products.
void BM_ProductStreamRedelivers(benchmark::State& state)
{
    env();
    auto db = bench::openFreshDatabase(1000);
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < 1000; ++i) {
            ProductsCompanion r = ProductsCompanion::insert(kWords[i % kWords.size()] + u' ' + QString::number(i));
            r.sku = u"SKU-"_s + QString::number(i);
            r.salePrice = 100.0 + i % 100;
            c.insert(r);
        }
    }));
    std::unique_ptr<LiveQuery<std::vector<Product>>> live(ProductRepository(*db).watchProducts(nullptr));
    bench::turnUntil([&] { return live->isReady(); });
    timeRedeliveries(state, "product stream of 1,000 redelivers a changed price", 2.0, *db, 1,
        static_cast<LiveQueryBase*>(live.get()), &LiveQueryBase::changed, [&db] {
            benchmark::DoNotOptimize(wait(db->run([](DbConnection& c) {
                Statement st = c.prepare(u"SELECT * FROM products ORDER BY name, id"_s);
                qint64 n = 0;
                while (st.step())
                    for (int k = 0; k < st.columnCount(); ++k)
                        n += st.value(k).isValid();
                return n;
            })));
        });
}

// One keystroke of the picker: the filter over the whole list and the model reset.
void BM_PickerKeystroke(benchmark::State& state)
{
    env();
    ProductPickerModel model;
    const std::vector<Product> products = wait(ProductRepository(*env().db).activeProducts());
    model.setProducts(products);
    const QString typed = u"shampoo 1"_s;
    int i = 0, j = 0;
    // The baseline: a plain case-insensitive search of each product's name, SKU and
    // barcode, the matching positions kept.
    bench::inTurns(state, "product picker keystroke, 100,000", "a plain case-insensitive search", 1.5,
        [&] {
            const int len = 1 + i % typed.size();
            model.setFilter(typed.left(len));
            benchmark::DoNotOptimize(model.rowCount());
            ++i;
        },
        [&] {
            const QString q = typed.left(1 + j % typed.size());
            ++j;
            std::vector<int> kept;
            for (int k = 0; k < int(products.size()); ++k) {
                const Product& p = products[size_t(k)];
                if (p.name.contains(q, Qt::CaseInsensitive) || p.sku.value_or(QString()).contains(q, Qt::CaseInsensitive)
                    || p.barcode.value_or(QString()).contains(q, Qt::CaseInsensitive))
                    kept.push_back(k);
            }
            benchmark::DoNotOptimize(kept.data());
        });
    state.counters["rows"] = double(model.total());
}

void BM_PickerLoadsList(benchmark::State& state)
{
    env();
    // The picker's own path, as its screen opens it: the controller made until its model
    // holds the live list (one run on the worker, the list taken without a copy and its
    // search texts folded). The baseline: every column of the active products read raw.
    bench::inTurns(state, "product picker loads its list, 100,000", "the active products read raw", 2.0,
        [&] {
            ProductPickerController picker;
            bench::turnUntil([&] { return !picker.loading(); });
            benchmark::DoNotOptimize(picker.model()->rowCount());
            if (picker.model()->total() != size_t(kRows))
                state.SkipWithError("the picker did not hold every product");
        },
        [&] {
            benchmark::DoNotOptimize(wait(env().db->run([](DbConnection& c) {
                Statement st = c.prepare(u"SELECT * FROM products WHERE is_active = 1"_s);
                qint64 n = 0;
                while (st.step())
                    for (int k = 0; k < st.columnCount(); ++k)
                        n += st.value(k).isValid();
                return n;
            })));
        });
}

} // namespace

BENCHMARK_CAPTURE(BM_ListOpens, by_name, u"name:ASC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, by_name_desc, u"name:DESC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, by_sku, u"sku:ASC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, by_price, u"salePrice:ASC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, by_price_desc, u"salePrice:DESC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, newest_first, u"createdAt:DESC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, search_soap, u"name:ASC"_s, u"soap"_s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpensFiltered, category_by_price, ListFilter{u"salePrice:ASC"_s, u"c7"_s, {}, {}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpensFiltered, category_newest_first, ListFilter{u"createdAt:DESC"_s, u"c7"_s, {}, {}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpensFiltered, brand_by_sku, ListFilter{u"sku:ASC"_s, {}, u"Soap"_s, {}})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpensFiltered, low_stock_by_price, ListFilter{u"salePrice:DESC"_s, {}, {}, u"low"_s})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpensFiltered, out_of_stock_by_name, ListFilter{u"name:ASC"_s, {}, {}, u"out"_s})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchIndexMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ListSearchCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchWarmUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(28);
BENCHMARK(BM_ListRedelivers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_ProductStreamRedelivers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickerLoadsList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
