// The catalogue on 100,000 products in a real encrypted file: the product list from
// its controller to its first page on screen (each sort and a search), and the
// picker's answer to each keystroke of a search typed letter by letter.
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_scope.h"
#include "core/database/generated/catalogue.g.h"
#include "core/network/api_config.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/inventory/providers/product_picker_model.h"
#include "platform/platform.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

// From the screen's controller being made to its first page delivered.
void BM_ListOpens(benchmark::State& state, QString sort, QString search)
{
    env();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ProductListController list;
        if (sort != u"name:ASC"_s)
            list.setSort(sort);
        if (!search.isEmpty())
            list.setSearch(search);
        while (list.loading() || list.rows().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// One keystroke of the picker: the filter over the whole list and the model reset.
void BM_PickerKeystroke(benchmark::State& state)
{
    env();
    ProductPickerModel model;
    model.setProducts(wait(ProductRepository(*env().db).activeProducts()));
    const QString typed = u"shampoo 1"_s;
    int i = 0;
    for (auto _ : state) {
        const int len = 1 + i % typed.size();
        model.setFilter(typed.left(len));
        benchmark::DoNotOptimize(model.rowCount());
        ++i;
    }
    state.counters["rows"] = double(model.total());
}

void BM_PickerLoadsList(benchmark::State& state)
{
    env();
    for (auto _ : state) {
        ProductPickerModel model;
        model.setProducts(wait(ProductRepository(*env().db).activeProducts()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_ListOpens, by_name, u"name:ASC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, by_price_desc, u"salePrice:DESC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, newest_first, u"createdAt:DESC"_s, QString())->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ListOpens, search_soap, u"name:ASC"_s, u"soap"_s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PickerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerLoadsList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
