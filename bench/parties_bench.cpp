// The parties' hot paths. Run: ./bench/parties_bench
// - a keystroke of the party list: filter and sort 50,000 contacts (the folded search
//   texts made once per delivered list, as the list does);
// - the dues of 10,000 parties over 100,000 documents and payments, beside one plain
//   pass over the same lists, and with the server's figures of 5,000 parties merged;
// - a 500-change page of the change log applied under a watching dues provider: how
//   many times the dues are worked out again (one), and how long until they are;
// - the area clusters of 2,000 distinct names;
// - the 1,000-row party list PDF.
#include "bench_database.h"
#include "core/sync/apply/change_applier_registry.h"
#include "core/ui/fonts.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "sync_bench_rows.h"
#include "features/accounting/domain/party_dues.h"
#include "features/contacts/presentation/area_merge_logic.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/presentation/party_print.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

const char16_t* const benchAreas[] = {u"কালীবাজার", u"নতুন বাজার", u"Station Road", u"পঞ্চগড় সদর", u"Tanbazar", u"Chawkbazar"};

std::vector<Customer> benchContacts(int n)
{
    QRandomGenerator rng(7);
    std::vector<Customer> out;
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        Customer c;
        c.id = i + 1;
        c.name = (i % 2 ? u"রহিম স্টোর %1"_s : u"Karim Traders %1"_s).arg(i);
        c.contactType = i % 7 == 0 ? u"supplier"_s : (i % 11 == 0 ? u"both"_s : u"customer"_s);
        c.phone = u"017%1"_s.arg(10000000 + int(rng.bounded(89999999)));
        c.address = u"বাড়ি %1, রোড %2"_s.arg(i % 90).arg(i % 20);
        c.areaZone = QString::fromUtf16(benchAreas[i % std::size(benchAreas)]);
        c.openingBalance = double(rng.bounded(20000)) - 5000;
        out.push_back(std::move(c));
    }
    return out;
}

void BM_PartyListKeystroke(benchmark::State& state)
{
    PartyFilterIndex index;
    index.reset(benchContacts(50000));
    DueMap dues;
    for (const Customer& c : index.rows())
        if (c.id % 3 == 0)
            dues.insert(c.id, c.openingBalance * 2);
    const QStringList typed{u"k"_s, u"ka"_s, u"kar"_s, u"017"_s, u"রহ"_s, u"বাজার"_s};
    int i = 0;
    for (auto _ : state) {
        PartyFilter f;
        f.query = typed[i++ % typed.size()];
        f.balance = BalanceFilter::Due;
        f.dues = &dues;
        std::vector<int> rows = index.filter(u"customer"_s, f);
        index.sort(rows, u"balance"_s, false, &dues);
        benchmark::DoNotOptimize(rows.data());
        state.counters["rows"] = double(rows.size());
    }
}
BENCHMARK(BM_PartyListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same keystrokes in name order, no balance filter: the most rows to sort.
void BM_PartyListKeystrokeByName(benchmark::State& state)
{
    PartyFilterIndex index;
    index.reset(benchContacts(50000));
    const QStringList typed{u"k"_s, u"ka"_s, u"kar"_s, u"017"_s, u"রহ"_s, u"বাজার"_s};
    std::vector<int> warm = index.filter(u"customer"_s, {});
    index.sort(warm, u"name"_s, true, nullptr); // the order is worked out once per delivered list
    int i = 0;
    for (auto _ : state) {
        PartyFilter f;
        f.query = typed[i++ % typed.size()];
        std::vector<int> rows = index.filter(u"customer"_s, f);
        index.sort(rows, u"name"_s, i % 2 == 0, nullptr);
        benchmark::DoNotOptimize(rows.data());
        state.counters["rows"] = double(rows.size());
    }
}
BENCHMARK(BM_PartyListKeystrokeByName)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new list delivered: the folded search texts made again.
void BM_PartyListDelivery(benchmark::State& state)
{
    const auto rows = benchContacts(50000);
    for (auto _ : state) {
        PartyFilterIndex index;
        index.reset(rows);
        benchmark::DoNotOptimize(index.rows().data());
    }
}
BENCHMARK(BM_PartyListDelivery)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PartyListSortOnly(benchmark::State& state)
{
    PartyFilterIndex index;
    index.reset(benchContacts(50000));
    for (auto _ : state) {
        std::vector<int> rows = index.filter(u"customer"_s, {});
        index.sort(rows, u"name"_s, true, nullptr);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_PartyListSortOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

struct DueInputs {
    std::vector<DueParty> parties;
    std::vector<DueDocument> invoices, purchases, notes;
    std::vector<DuePayment> receipts, payments;
};

DueInputs dueInputs()
{
    QRandomGenerator rng(11);
    DueInputs in;
    for (int i = 0; i < 10000; ++i)
        in.parties.push_back({i + 1, i % 3 == 0 ? u"supplier"_s : (i % 10 == 0 ? u"both"_s : u"customer"_s), double(i % 500),
            i % 2 ? std::optional<QString>(u"srv-%1"_s.arg(i)) : std::nullopt});
    const auto doc = [&](bool supplier) {
        return DueDocument{qint64(rng.bounded(10000) + 1), supplier ? u"completed"_s : (rng.bounded(20) ? u"Pending"_s : u"draft"_s),
            double(rng.bounded(50000)), double(rng.bounded(1000)), rng.bounded(10) ? std::nullopt : std::optional<QString>(u"USD"_s),
            110.0, rng.bounded(2) == 0};
    };
    const auto pay = [&] {
        return DuePayment{qint64(rng.bounded(10000) + 1), u"confirmed"_s, double(rng.bounded(3000)), std::nullopt, std::nullopt};
    };
    for (int i = 0; i < 50000; ++i)
        in.invoices.push_back(doc(false));
    for (int i = 0; i < 20000; ++i)
        in.purchases.push_back(doc(true));
    for (int i = 0; i < 10000; ++i)
        in.notes.push_back(doc(true));
    for (int i = 0; i < 15000; ++i)
        in.receipts.push_back(pay());
    for (int i = 0; i < 5000; ++i)
        in.payments.push_back(pay());
    return in;
}

void BM_PartyDues(benchmark::State& state)
{
    const DueInputs in = dueInputs();
    for (auto _ : state) {
        const PartyDueMap c = computeCustomerDues(in.parties, in.invoices, in.receipts);
        const PartyDueMap s = computeSupplierDues(in.parties, in.purchases, in.notes, in.payments);
        benchmark::DoNotOptimize(c.size() + s.size());
    }
}
BENCHMARK(BM_PartyDues)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the server's outstanding balances of half the parties laid over the
// local figures, as the resolved dues the screens show.
void BM_PartyDuesResolved(benchmark::State& state)
{
    const DueInputs in = dueInputs();
    ServerDueMap server;
    for (const DueParty& p : in.parties)
        if (p.remoteId)
            server.insert(*p.remoteId, double(p.id % 977));
    for (auto _ : state) {
        const PartyDueMap c = resolveDues(computeCustomerDues(in.parties, in.invoices, in.receipts), in.parties, server);
        const PartyDueMap s = resolveDues(computeSupplierDues(in.parties, in.purchases, in.notes, in.payments), in.parties, server);
        benchmark::DoNotOptimize(c.size() + s.size());
    }
    state.counters["server_parties"] = double(server.size());
}
BENCHMARK(BM_PartyDuesResolved)->Unit(benchmark::kMillisecond)->UseRealTime();

// A change-log page of 500 changes (contacts, invoices and others, as the pull applies
// it, in one transaction) under a watching dues provider: the dues are worked out again
// once for the page, not once per change.
void BM_PartyDuesSyncBatch(benchmark::State& state)
{
    QTemporaryDir dir;
    bench::prepareBenchPlatform(dir.path());
    auto db = bench::openFreshDatabase(1);
    const ChangeApplierRegistry registry = coreChangeAppliers();
    int recomputations = 0;
    int worst = 0;
    std::vector<double> ms;
    int firstId = 100000;
    PartyDuesProvider dues(*db);
    QObject::connect(&dues, &PartyDuesProvider::changed, [&] { ++recomputations; });
    while (!dues.ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        std::vector<QJsonObject> page;
        for (const bench::BenchRow& r : bench::benchRows(500, firstId))
            page.push_back(bench::changeOf(r));
        firstId += 500;
        recomputations = 0;
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); }));
        while (recomputations == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // Anything more that comes of the page arrives within this.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worst = std::max(worst, recomputations);
    }
    state.counters["recomputations_per_page"] = worst;
    state.counters["page_to_dues_median_ms"] = bench::medianOf(ms);
    state.counters["page_to_dues_p95_ms"] = bench::p95Of(ms);
    if (worst != 1)
        state.SkipWithError("a page of changes worked the dues out more than once");
}
BENCHMARK(BM_PartyDuesSyncBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The floor: one pass summing the same lists by party into a vector, no map, no rules.
void BM_PartyDuesPlainPass(benchmark::State& state)
{
    const DueInputs in = dueInputs();
    for (auto _ : state) {
        std::vector<double> sums(10001);
        for (const auto* list : {&in.invoices, &in.purchases, &in.notes})
            for (const DueDocument& d : *list)
                sums[size_t(*d.partyId)] += d.total;
        for (const auto* list : {&in.receipts, &in.payments})
            for (const DuePayment& p : *list)
                sums[size_t(*p.partyId)] -= p.amount;
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_PartyDuesPlainPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaClusters(benchmark::State& state)
{
    QRandomGenerator rng(5);
    std::vector<Customer> contacts;
    const QString letters = u"abcdefghijklmnoprstuvwy"_s;
    QSet<QString> seen;
    while (seen.size() < 2000) {
        QString name;
        const int len = 5 + int(rng.bounded(14));
        for (int k = 0; k < len; ++k)
            name += letters[int(rng.bounded(letters.size()))];
        if (rng.bounded(3) == 0)
            name = u"বাজার "_s + name;
        seen.insert(name);
    }
    qint64 id = 0;
    for (const QString& n : seen) {
        Customer c;
        c.id = ++id;
        c.contactType = u"customer"_s;
        c.areaZone = n;
        contacts.push_back(c);
    }
    for (auto _ : state) {
        const auto clusters = areaClusters(contacts);
        benchmark::DoNotOptimize(clusters.size());
        state.counters["clusters"] = double(clusters.size());
    }
}
BENCHMARK(BM_AreaClusters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartyListPdf(benchmark::State& state)
{
    PartyPrintJob job;
    job.title = u"গ্রাহক তালিকা"_s;
    job.today = QDate(2026, 7, 1);
    job.rows = benchContacts(1000);
    for (auto _ : state) {
        const QByteArray pdf = partyListPdf(job);
        benchmark::DoNotOptimize(pdf.size());
        state.counters["pdf_mb"] = double(pdf.size()) / 1048576.0;
    }
}
BENCHMARK(BM_PartyListPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::registerBundled();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
