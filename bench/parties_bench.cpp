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
#include "core/database/statement.h"
#include "core/export/pdf_text.h"
#include "core/ui/fonts.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "sync_bench_rows.h"
#include "features/accounting/domain/party_dues.h"
#include "features/contacts/presentation/area_merge_logic.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/presentation/party_print.h"

#include "bench_pdf.h"
#include "bench_ratio.h"
#include "bench_wait.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>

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

// The baseline of the list's searches: each contact of the type matched with a plain
// case-insensitive search of its name, phone, address and area, then sorted with a
// plain comparison.
std::vector<int> plainSearch(const std::vector<Customer>& rows, const QString& query, const DueMap* dues)
{
    std::vector<int> out;
    for (int i = 0; i < int(rows.size()); ++i) {
        const Customer& c = rows[size_t(i)];
        if (c.contactType != u"customer"_s && c.contactType != u"both"_s)
            continue;
        if (dues && dues->value(c.id) <= 0)
            continue;
        if (c.name.contains(query, Qt::CaseInsensitive) || c.phone.value_or(QString()).contains(query, Qt::CaseInsensitive)
            || c.address.value_or(QString()).contains(query, Qt::CaseInsensitive)
            || c.areaZone.value_or(QString()).contains(query, Qt::CaseInsensitive))
            out.push_back(i);
    }
    return out;
}

void plainSortByName(const std::vector<Customer>& rows, std::vector<int>& order, bool ascending)
{
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(rows[size_t(a)].name, rows[size_t(b)].name, Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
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
    int i = 0, j = 0;
    bench::inTurns(state, "party list keystroke, 50,000, dues by balance", "a plain search and sort", 1.5,
        [&] {
            PartyFilter f;
            f.query = typed[i++ % typed.size()];
            f.balance = BalanceFilter::Due;
            f.dues = &dues;
            std::vector<int> rows = index.filter(u"customer"_s, f);
            index.sort(rows, u"balance"_s, false, &dues);
            benchmark::DoNotOptimize(rows.data());
            state.counters["rows"] = double(rows.size());
        },
        [&] {
            std::vector<int> rows = plainSearch(index.rows(), typed[j++ % typed.size()], &dues);
            std::sort(rows.begin(), rows.end(), [&](int a, int b) {
                return dues.value(index.rows()[size_t(a)].id) > dues.value(index.rows()[size_t(b)].id);
            });
            benchmark::DoNotOptimize(rows.data());
        });
}
BENCHMARK(BM_PartyListKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// The same keystrokes in name order, no balance filter: the most rows to sort.
void BM_PartyListKeystrokeByName(benchmark::State& state)
{
    PartyFilterIndex index;
    index.reset(benchContacts(50000));
    const QStringList typed{u"k"_s, u"ka"_s, u"kar"_s, u"017"_s, u"রহ"_s, u"বাজার"_s};
    std::vector<int> warm = index.filter(u"customer"_s, {});
    index.sort(warm, u"name"_s, true, nullptr); // the order is worked out once per delivered list
    int i = 0, j = 0;
    bench::inTurns(state, "party list keystroke, 50,000, by name", "a plain search and sort", 1.5,
        [&] {
            PartyFilter f;
            f.query = typed[i++ % typed.size()];
            std::vector<int> rows = index.filter(u"customer"_s, f);
            index.sort(rows, u"name"_s, i % 2 == 0, nullptr);
            benchmark::DoNotOptimize(rows.data());
            state.counters["rows"] = double(rows.size());
        },
        [&] {
            std::vector<int> rows = plainSearch(index.rows(), typed[j++ % typed.size()], nullptr);
            plainSortByName(index.rows(), rows, j % 2 == 0);
            benchmark::DoNotOptimize(rows.data());
        });
}
BENCHMARK(BM_PartyListKeystrokeByName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// A new list delivered: the folded search texts made again. The list comes shared from
// the watched query, as the party list and the picker take it: the index keeps it.
void BM_PartyListDelivery(benchmark::State& state)
{
    const auto delivered = std::make_shared<const std::vector<Customer>>(benchContacts(50000));
    const std::vector<Customer>& rows = *delivered;
    bench::inTurns(state, "party list delivered, 50,000", "the same texts folded with a plain toLower", 2.0,
        [&] {
            PartyFilterIndex index;
            index.reset(delivered);
            benchmark::DoNotOptimize(index.rows().data());
        },
        [&] {
            std::vector<QString> folded;
            folded.reserve(rows.size());
            for (const Customer& c : rows)
                folded.push_back((c.name + u' ' + c.phone.value_or(QString()) + u' ' + c.address.value_or(QString()) + u' '
                    + c.areaZone.value_or(QString()))
                        .toLower());
            benchmark::DoNotOptimize(folded.data());
        });
}
BENCHMARK(BM_PartyListDelivery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_PartyListSortOnly(benchmark::State& state)
{
    PartyFilterIndex index;
    index.reset(benchContacts(50000));
    bench::inTurns(state, "party list sorted by name, 50,000", "a plain search and sort", 1.5,
        [&] {
            std::vector<int> rows = index.filter(u"customer"_s, {});
            index.sort(rows, u"name"_s, true, nullptr);
            benchmark::DoNotOptimize(rows.data());
        },
        [&] {
            std::vector<int> rows = plainSearch(index.rows(), QString(), nullptr);
            plainSortByName(index.rows(), rows, true);
            benchmark::DoNotOptimize(rows.data());
        });
}
BENCHMARK(BM_PartyListSortOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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

// The baseline of the dues: one pass summing the same lists by party into a vector, no
// map, no rules.
void plainDuePass(const DueInputs& in)
{
    std::vector<double> sums(10001);
    for (const auto* list : {&in.invoices, &in.purchases, &in.notes})
        for (const DueDocument& d : *list)
            sums[size_t(*d.partyId)] += d.total;
    for (const auto* list : {&in.receipts, &in.payments})
        for (const DuePayment& p : *list)
            sums[size_t(*p.partyId)] -= p.amount;
    benchmark::DoNotOptimize(sums.data());
}

void BM_PartyDues(benchmark::State& state)
{
    const DueInputs in = dueInputs();
    bench::inTurns(state, "party dues, 10,000 parties, 110,000 documents", "one plain pass summing by party", 3.0,
        [&] {
            const PartyDueMap c = computeCustomerDues(in.parties, in.invoices, in.receipts);
            const PartyDueMap s = computeSupplierDues(in.parties, in.purchases, in.notes, in.payments);
            benchmark::DoNotOptimize(c.size() + s.size());
        },
        [&] { plainDuePass(in); });
}
// One round of 400 turns: Google Benchmark's own first round is a single turn, whose
// ratio on a busy machine says more about the neighbours than about the dues.
BENCHMARK(BM_PartyDues)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);

// The same with the server's outstanding balances of half the parties laid over the
// local figures, as the resolved dues the screens show: what the dues provider does on
// each local write, the local dues worked out (on its worker), then the answer of the
// server kept matched to local ids (its parties' server ids compared with the match's)
// laid over a copy of each (the local figures stay with the watched query). The match
// itself is made once per answer of the server; its time is the counter `match_ms`.
void BM_PartyDuesResolved(benchmark::State& state)
{
    const DueInputs in = dueInputs();
    ServerDueMap server;
    for (const DueParty& p : in.parties)
        if (p.remoteId)
            server.insert(*p.remoteId, double(p.id % 977));
    // The parties as a fresh reading gives them: their server ids are texts of their own,
    // not shared with those of the match, so each comparison reads both texts.
    std::vector<DueParty> reread = in.parties;
    for (DueParty& p : reread)
        if (p.remoteId)
            p.remoteId = QString(p.remoteId->constData(), p.remoteId->size());
    ServerDueMatch customersMatch, suppliersMatch;
    std::vector<double> matchMs;
    for (int i = 0; i < 5; ++i)
        matchMs.push_back(bench::msOf([&] {
            customersMatch.setAnswer(server);
            suppliersMatch.setAnswer(server);
            benchmark::DoNotOptimize(customersMatch.byLocalId(in.parties).size() + suppliersMatch.byLocalId(in.parties).size());
        }));
    bench::inTurns(state, "party dues with the server's balances laid over", "one plain pass summing by party", 3.0,
        [&] {
            const PartyDueMap localC = computeCustomerDues(reread, in.invoices, in.receipts);
            const PartyDueMap localS = computeSupplierDues(reread, in.purchases, in.notes, in.payments);
            const PartyDueMap c = resolveDues(localC, customersMatch.byLocalId(reread));
            const PartyDueMap s = resolveDues(localS, suppliersMatch.byLocalId(reread));
            benchmark::DoNotOptimize(c.size() + s.size());
        },
        [&] { plainDuePass(in); });
    state.counters["server_parties"] = double(server.size());
    state.counters["match_ms"] = bench::medianOf(matchMs);
}
BENCHMARK(BM_PartyDuesResolved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(400);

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
    auto rawDb = bench::openFreshDatabase(2);
    std::vector<double> rawMs;
    PartyDuesProvider dues(*db);
    QObject::connect(&dues, &PartyDuesProvider::changed, [&] { ++recomputations; });
    bench::turnUntil([&] { return dues.ready(); });
    for (auto _ : state) {
        std::vector<QJsonObject> page;
        std::vector<bench::Raw> raw;
        for (const bench::BenchRow& r : bench::benchRows(500, firstId)) {
            page.push_back(bench::changeOf(r));
            raw.push_back(r.raw);
        }
        firstId += 500;
        recomputations = 0;
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, page); }));
        bench::turnUntil([&] { return recomputations != 0; });
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // Anything more that comes of the page arrives within this.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        worst = std::max(worst, recomputations);
        // The baseline: the same rows inserted raw into a file of their own, then the
        // customers' dues summed by one grouped statement.
        rawMs.push_back(bench::msOf([&] {
            QCoro::waitFor(rawDb->transaction([&raw](DbConnection& c) { bench::insertRaw(c, raw); }));
            benchmark::DoNotOptimize(QCoro::waitFor(rawDb->run([](DbConnection& c) {
                Statement st = c.prepare(u"SELECT customer_id, SUM(grand_total - paid_amount) FROM invoices GROUP BY customer_id"_s);
                double sum = 0;
                while (st.step())
                    sum += st.value(1).toDouble();
                return sum;
            })));
        }));
    }
    state.counters["recomputations_per_page"] = worst;
    state.counters["page_to_dues_median_ms"] = bench::medianOf(ms);
    state.counters["page_to_dues_p95_ms"] = bench::p95Of(ms);
    if (worst != 1)
        state.SkipWithError("a page of changes worked the dues out more than once");
    bench::checkRatio(state, "a change-log page of 500 to the dues", bench::medianOf(ms),
        "the rows inserted raw and the dues summed raw", bench::medianOf(rawMs), 2.5);
}
BENCHMARK(BM_PartyDuesSyncBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);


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
    // The baseline: every pair of the distinct folded names compared with a plain edit
    // distance, a table per pair.
    std::vector<QString> names;
    for (const QString& n : seen)
        names.push_back(n.toLower());
    const auto plainDistance = [](const QString& a, const QString& b) {
        std::vector<std::vector<int>> d(size_t(a.size()) + 1, std::vector<int>(size_t(b.size()) + 1));
        for (qsizetype i = 0; i <= a.size(); ++i)
            d[size_t(i)][0] = int(i);
        for (qsizetype j = 0; j <= b.size(); ++j)
            d[0][size_t(j)] = int(j);
        for (qsizetype i = 1; i <= a.size(); ++i)
            for (qsizetype j = 1; j <= b.size(); ++j)
                d[size_t(i)][size_t(j)] = std::min({d[size_t(i - 1)][size_t(j)] + 1, d[size_t(i)][size_t(j - 1)] + 1,
                    d[size_t(i - 1)][size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        return d[size_t(a.size())][size_t(b.size())];
    };
    bench::inTurns(state, "area clusters of 2,000 names", "every pair compared with a plain edit distance", 1.0,
        [&] {
            const auto clusters = areaClusters(contacts);
            benchmark::DoNotOptimize(clusters.size());
            state.counters["clusters"] = double(clusters.size());
        },
        [&] {
            int close = 0;
            for (size_t i = 0; i < names.size(); ++i)
                for (size_t j = i + 1; j < names.size(); ++j)
                    close += plainDistance(names[i], names[j]) * 5 <= int(std::max(names[i].size(), names[j].size()));
            benchmark::DoNotOptimize(close);
        });
}
BENCHMARK(BM_AreaClusters)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartyListPdf(benchmark::State& state)
{
    PartyPrintJob job;
    job.title = u"গ্রাহক তালিকা"_s;
    job.today = QDate(2026, 7, 1);
    job.rows = benchContacts(1000);
    // The baseline: the title and each contact's name, phone, address and area drawn as
    // plain QPainter text.
    QList<QStringList> plain{{job.title}};
    for (const Customer& c : job.rows)
        plain << QStringList{c.name, c.phone.value_or(QString()), c.address.value_or(QString()), c.areaZone.value_or(QString()),
            QString::number(c.openingBalance)};
    bench::inTurns(state, "party list PDF, 1,000 contacts", "the same texts as plain QPainter text", 2.0,
        [&] {
            const QByteArray pdf = partyListPdf(job);
            benchmark::DoNotOptimize(pdf.size());
            state.counters["pdf_mb"] = double(pdf.size()) / 1048576.0;
        },
        [&] { benchmark::DoNotOptimize(bench::plainPdf(plain, QString::fromLatin1(Fonts::bengaliFamily)).size()); });
}
BENCHMARK(BM_PartyListPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::registerBundled();
    PdfText::registerInkFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
