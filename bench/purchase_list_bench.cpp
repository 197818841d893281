// The purchase list's keystroke: 50,000 purchases of 2,000 suppliers, the search on
// purchase number and supplier name with the two base-currency sums and the model's
// reset, as one key press of the search box does. Run: ./bench/purchase_list_bench
#include "bench_main.h"
#include "features/purchases/providers/purchase_list_model.h"

#include <QCoreApplication>
#include <QStringList>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<Purchase> benchPurchases(int n, int suppliers)
{
    std::vector<Purchase> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Purchase p;
        p.id = i + 1;
        p.purchaseNo = u"PUR-NB-%1"_s.arg(100000 + i);
        p.supplierId = i % suppliers + 1;
        p.grandTotal = 1000 + i % 977;
        p.paidAmount = i % 3 == 0 ? p.grandTotal : 250;
        if (i % 10 == 0) {
            p.currency = u"USD"_s;
            p.exchangeRate = i % 20 == 0 ? 118.5 : 0.0;
        }
        p.date = QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(10, 0));
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<Customer> benchSuppliers(int n)
{
    std::vector<Customer> out;
    for (int i = 0; i < n; ++i) {
        Customer c;
        c.id = i + 1;
        c.name = (i % 2 ? u"মেঘনা এজেন্সি %1"_s : u"Karim Traders %1"_s).arg(i);
        out.push_back(std::move(c));
    }
    return out;
}

void BM_PurchaseListKeystroke(benchmark::State& state)
{
    PurchaseListModel model(false, nullptr);
    model.setContacts(benchSuppliers(2000));
    model.setRows(benchPurchases(50000, 2000));
    const QStringList typed{u"k"_s, u"ka"_s, u"kar"_s, u"pur-nb-1"_s, u"মেঘ"_s, u"মেঘনা"_s, u"zzz"_s, u""_s};
    int i = 0;
    for (auto _ : state) {
        model.setSearchText(typed[i++ % typed.size()]);
        benchmark::DoNotOptimize(model.totalSum());
        state.counters["rows"] = double(model.rowCount());
    }
}
BENCHMARK(BM_PurchaseListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new list delivered by the pull: the folded texts made again.
void BM_PurchaseListDelivery(benchmark::State& state)
{
    PurchaseListModel model(false, nullptr);
    model.setContacts(benchSuppliers(2000));
    const auto rows = benchPurchases(50000, 2000);
    for (auto _ : state) {
        model.setRows(rows);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_PurchaseListDelivery)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
