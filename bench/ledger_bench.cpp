// The local ledger over the seeded book of 100,000 journal entries (bench_book.h).
// Run: ./bench/ledger_bench
// - one account's cash book for one month (at most 200 ms);
// - the balances of every account and the profit and loss from them;
// - the top products of a quarter.
#include "bench_book.h"
#include "core/database/statement.h"
#include "bench_main.h"
#include "bench_ratio.h"
#include "features/accounting/data/accounting_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

// Times three accounting reports from AccountingRepository against hand-written SQL on the same
// database. Env opens that database and seeds it; env() builds it on the first call, which each
// benchmark makes before its timing begins, so one book serves them all. Repository calls and raw
// queries are both waited for with QCoro::waitFor, so a timing covers the full round trip. The
// cash book benchmark keeps its own timings to report a 95th percentile, while the other two hand
// both sides to inTurns.
struct Env {
    // Declared before db, so it is destroyed after it and the folder outlives the database object
    // that uses it.
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> db;
    double seedSeconds = 0;
    Env()
    {
        prepareBenchPlatform(dir.path());
        db = openFreshDatabase(1);
        QElapsedTimer t;
        t.start();
        QCoro::waitFor(db->run([](DbConnection& c) { seedBook(c); }));
        seedSeconds = double(t.nsecsElapsed()) / 1e9;
    }
};

Env& env()
{
    static Env e;
    return e;
}

void BM_CashBookOneMonth(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    const QDateTime from = bookStart().addMonths(6).startOfDay();
    // Midnight at the start of the month's last day. If the book began on 1 January, from would be
    // 1 July and to 31 July.
    const QDateTime to = bookStart().addMonths(7).addDays(-1).startOfDay();
    // The raw query uses a half-open range, so its end is the midnight after the last day (1
    // August in that example) and entries later on the last day still count.
    const qint64 start = from.toSecsSinceEpoch(), end = to.addDays(1).toSecsSinceEpoch();
    std::vector<double> ms, rawMs;
    size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const CashBookResult r = QCoro::waitFor(repo.getCashBook(u"1110"_s, from, to));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        rows = r.lines.size();
        benchmark::DoNotOptimize(r.closing);
        // The baseline: the balance before the month as one sum, then the month's lines
        // in date order, raw.
        t.restart();
        benchmark::DoNotOptimize(QCoro::waitFor(env().db->run([start, end](DbConnection& c) {
            // The account's opening balance plus its posted movement before the month. SUM over no
            // lines is NULL, and adding NULL would lose the opening balance too, so COALESCE turns
            // it into 0.
            Statement open = c.prepare(u"SELECT (SELECT opening_balance FROM accounts WHERE code = ?1) + "
                                       u"COALESCE(SUM(l.debit - l.credit), 0) FROM journal_lines l JOIN journal_entries e "
                                       u"ON e.id = l.journal_entry_id WHERE l.account_code = ?1 AND e.status = 'posted' "
                                       u"AND e.date < ?2"_s);
            open.bind(1, u"1110"_s);
            open.bind(2, start);
            double balance = open.step() ? open.value(0).toDouble() : 0;
            // An empty or NULL narration falls back to the entry's description: NULLIF turns ''
            // into NULL and COALESCE then takes the next value.
            Statement st = c.prepare(u"SELECT e.date, e.entry_no, COALESCE(NULLIF(l.narration, ''), e.description), l.debit, "
                                     u"l.credit FROM journal_lines l JOIN journal_entries e ON e.id = l.journal_entry_id "
                                     u"WHERE l.account_code = ?1 AND e.status = 'posted' AND e.date >= ?2 AND e.date < ?3 "
                                     u"ORDER BY e.date"_s);
            st.bind(1, u"1110"_s);
            st.bind(2, start);
            st.bind(3, end);
            while (st.step()) {
                // The text is read though the balance doesn't need it, so the baseline also pays
                // for fetching it.
                benchmark::DoNotOptimize(st.value(2).toString());
                // The running balance starts from the opening sum: 500 with a debit of 200 and a
                // credit of 50 ends at 650.
                balance += st.value(3).toDouble() - st.value(4).toDouble();
            }
            return balance;
        })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = double(rows);
    state.counters["p95_ms"] = p95Of(ms);
    state.counters["limit_ms"] = 200;
    state.counters["book_seed_s"] = env().seedSeconds;
    std::printf("cash book of one month, 95th percentile: %.2f ms (limit 200 ms)\n", p95Of(ms));
    checkRatio(state, "cash book of one month", medianOf(ms), "the balance before it and its lines, raw", medianOf(rawMs), 1.5);
}
BENCHMARK(BM_CashBookOneMonth)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_AccountBalancesAndProfitLoss(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    inTurns(state, "account balances and profit and loss", "the accounts and one grouped sum of the posted lines, raw", 1.5,
        [&] { benchmark::DoNotOptimize(QCoro::waitFor(repo.getLocalProfitLoss()).netProfit()); },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(env().db->run([](DbConnection& c) {
                std::map<QString, double> balances;
                // Opening balances go in first, since the second pass adds to them: an account
                // opening at 1,000 with lines summing to -200 ends at 800, and one with no posted
                // lines keeps its opening balance.
                Statement accounts = c.prepare(u"SELECT code, account_type, opening_balance FROM accounts"_s);
                while (accounts.step())
                    balances[accounts.value(0).toString()] = accounts.value(2).toDouble();
                Statement st = c.prepare(u"SELECT account_code, SUM(debit - credit) FROM journal_lines WHERE journal_entry_id "
                                         u"IN (SELECT id FROM journal_entries WHERE status = 'posted') GROUP BY account_code"_s);
                while (st.step())
                    balances[st.value(0).toString()] += st.value(1).toDouble();
                return balances.size();
            })));
        });
}
BENCHMARK(BM_AccountBalancesAndProfitLoss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_TopProductsOfAQuarter(benchmark::State& state)
{
    AccountingRepository repo(*env().db);
    const QDateTime from = bookStart().startOfDay();
    const QDateTime to = bookStart().addMonths(3).startOfDay();
    const qint64 start = from.toSecsSinceEpoch(), end = to.addDays(1).toSecsSinceEpoch();
    inTurns(state, "top products of a quarter", "the same grouped statement, raw", 1.25,
        [&] { benchmark::DoNotOptimize(QCoro::waitFor(repo.getTopProducts(from, to)).size()); },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(env().db->run([start, end](DbConnection& c) {
                // Both spellings of draft and voided are listed because the comparison is
                // case-sensitive. Products with equal totals are ordered by name, which makes the
                // cut at 20 repeatable.
                Statement st = c.prepare(u"SELECT ii.product_name, SUM(ii.total) AS t, SUM(ii.quantity) FROM invoice_items ii "
                                         u"JOIN invoices i ON i.id = ii.invoice_id WHERE i.created_at >= ? AND i.created_at < ? "
                                         u"AND i.status NOT IN ('Draft', 'draft', 'Voided', 'voided') "
                                         u"GROUP BY ii.product_name ORDER BY t DESC, ii.product_name ASC LIMIT 20"_s);
                st.bind(1, start);
                st.bind(2, end);
                double sum = 0;
                // Adding the name's length makes the loop read the text column as well as the
                // total.
                while (st.step())
                    sum += st.value(1).toDouble() + double(st.value(0).toString().size());
                return sum;
            })));
        });
}
BENCHMARK(BM_TopProductsOfAQuarter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
