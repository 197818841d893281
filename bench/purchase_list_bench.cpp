// The purchase list's keystroke: 50,000 purchases of 2,000 suppliers, the search on
// purchase number and supplier name with the two base-currency sums and the model's
// reset, as one key press of the search box does. Run: ./bench/purchase_list_bench
#include "bench_main.h"
#include "bench_ratio.h"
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

// The baseline: the typed query matched with a plain case-insensitive search of each
// purchase's number and its supplier's name (looked up by id), the matching rows kept
// and their totals in taka added up.
double plainFilter(const std::vector<Purchase>& rows, const QHash<qint64, QString>& names, const QString& typed)
{
    const QString q = typed.trimmed();
    std::vector<int> kept;
    double total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Purchase& p = rows[i];
        if (!q.isEmpty() && !p.purchaseNo.contains(q, Qt::CaseInsensitive)
            && !names.value(p.supplierId).contains(q, Qt::CaseInsensitive))
            continue;
        kept.push_back(int(i));
        total += p.grandTotal * (p.exchangeRate.value_or(0) > 0 ? *p.exchangeRate : 1);
    }
    return total + double(kept.size());
}

QHash<qint64, QString> namesOf(const std::vector<Customer>& contacts)
{
    QHash<qint64, QString> out;
    for (const Customer& c : contacts)
        out.insert(c.id, c.name);
    return out;
}

void BM_PurchaseListKeystroke(benchmark::State& state)
{
    PurchaseListModel model(false, nullptr);
    const auto suppliers = benchSuppliers(2000);
    const auto rows = benchPurchases(50000, 2000);
    const auto names = namesOf(suppliers);
    model.setContacts(suppliers);
    model.setRows(rows);
    const QStringList typed{u"k"_s, u"ka"_s, u"kar"_s, u"pur-nb-1"_s, u"মেঘ"_s, u"মেঘনা"_s, u"zzz"_s, u""_s};
    int i = 0, j = 0;
    bench::inTurns(state, "purchase list keystroke, 50,000", "a plain case-insensitive search with the totals", 1.5,
        [&] {
            model.setSearchText(typed[i++ % typed.size()]);
            benchmark::DoNotOptimize(model.totalSum());
        },
        [&] { benchmark::DoNotOptimize(plainFilter(rows, names, typed[j++ % typed.size()])); });
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_PurchaseListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// A new list delivered by the pull: the folded texts made again.
void BM_PurchaseListDelivery(benchmark::State& state)
{
    PurchaseListModel model(false, nullptr);
    const auto suppliers = benchSuppliers(2000);
    model.setContacts(suppliers);
    const auto rows = benchPurchases(50000, 2000);
    const auto names = namesOf(suppliers);
    bench::inTurns(state, "purchase list delivered, 50,000", "the list copied and searched once plainly", 2.0,
        [&] {
            model.setRows(rows);
            benchmark::DoNotOptimize(model.rowCount());
        },
        [&] {
            const std::vector<Purchase> copy = rows;
            benchmark::DoNotOptimize(plainFilter(copy, names, u"kar"_s));
        });
}
BENCHMARK(BM_PurchaseListDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks<QCoreApplication>(argc, argv);
}
