// The local-fallback trial balance against the double-entry engine `ledger`, over one
// book of 100,000 transactions on 1,000 accounts (2 to 6 lines, 5 % drafts and voids)
// in a SQLCipher file, exported as a journal. Also the 1,000-row sales VAT book as a
// PDF with Bengali names.
// Run: ./bench/reports_bench   (needs `ledger` on the PATH; apt-get install ledger)
#include "bench_database.h"
#include "bench_main.h"
#include "bench_pdf.h"
#include "bench_ratio.h"
#include "core/database/kept_balances.h"
#include "core/network/api_config.h"
#include "core/sync/apply/change_applier_registry.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/data/report_fetch.h"
#include "features/accounting/data/vat_form_pdf.h"

#include "core/ui/fonts.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <cstdio>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

// Runs three separate measurements. The trial balance is computed by the app from a seeded
// database and by ledger from a journal written from the same random draws, then compared account
// by account before the ratio is checked. The second applies identical change-log pages to two
// databases, one with its balance triggers removed. The third builds a VAT book on a worker thread
// and records how long this thread goes without turning its event loop. Fixed random seeds give
// the first two the same data on each run.
constexpr int kEntries = 100000;
constexpr int kAccounts = 1000;

struct Book {
    QTemporaryDir dir;
    QString journal;
    double seedSeconds = 0;
    Book()
    {
        prepareBenchPlatform(dir.path());
        // The number 46 is used again when the trial balance opens its database, and has to stay
        // the same there for it to find this book.
        auto db = openFreshDatabase(46);
        QElapsedTimer t;
        t.start();
        journal = dir.filePath(u"book.journal"_s);
        QCoro::waitFor(db->run([this](DbConnection& c) {
            QRandomGenerator rng(46);
            c.execute(u"BEGIN"_s);
            for (int a = 0; a < kAccounts; ++a)
                c.execute(u"INSERT INTO accounts (code, name, account_type, is_active) VALUES (?, ?, 'asset', 1)"_s,
                    {u"A%1"_s.arg(a, 4, 10, QChar(u'0')), u"Account %1"_s.arg(a)});
            QFile out(journal);
            out.open(QIODevice::WriteOnly);
            QByteArray text;
            text.reserve(32 << 20);
            const QDate start(2025, 7, 1);
            for (int i = 0; i < kEntries; ++i) {
                // bounded(365) gives 0 to 364, so the days run from 2025-07-01 to 2026-06-30. The
                // last is the report's as-of date, so no entry falls after it.
                const QDate day = start.addDays(rng.bounded(365));
                const int roll = int(rng.bounded(100));
                // 0 to 94 is posted, 95 to 97 draft, 98 and 99 voided: 95, 3 and 2 in a hundred on
                // average.
                const QString status = roll < 95 ? u"posted"_s : (roll < 98 ? u"draft"_s : u"voided"_s);
                c.execute(u"INSERT INTO journal_entries (entry_no, date, description, status) VALUES (?, ?, ?, ?)"_s,
                    {u"JE-%1"_s.arg(i), day.startOfDay().addSecs(3600), u"Entry"_s, status});
                const qint64 id = c.lastInsertRowId();
                const int lines = 2 + int(rng.bounded(5));
                qint64 rest = 0; // cents
                // In ledger's format * marks a transaction cleared and ! pending. Drafts and voids
                // both get !, and the --cleared option then leaves them out, so only posted
                // entries count on that side.
                text += day.toString(u"yyyy/MM/dd"_s).toLatin1() + (status == u"posted"_s ? " * " : " ! ") + "JE-"
                    + QByteArray::number(i) + '\n';
                for (int k = 0; k < lines; ++k) {
                    const QString code = u"A%1"_s.arg(int(rng.bounded(kAccounts)), 4, 10, QChar(u'0'));
                    // Each line but the last draws from -1,000,000 to 999,999 cents, and the last
                    // takes what brings the entry to zero: after 500 and -200 rest is 300, so the
                    // last line is -300. Whole cents keep this exact; the double is made only
                    // afterwards.
                    qint64 cents = k == lines - 1 ? -rest : (qint64(rng.bounded(2000000)) - 1000000);
                    rest += cents;
                    const double amount = double(cents) / 100.0;
                    // account_id is 1 on every line, and the account is told by its code, the name
                    // the journal uses too. A positive amount is a debit and a negative one a
                    // credit: 300 cents becomes debit 3.00 and -300 becomes credit 3.00.
                    c.execute(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit) "
                              "VALUES (?, 1, ?, ?, ?, ?)"_s,
                        {id, code, code, cents > 0 ? amount : 0.0, cents < 0 ? -amount : 0.0});
                    // Ledger needs at least two spaces between the account and the amount, or it
                    // reads the amount as part of the name.
                    text += "    " + code.toLatin1() + "  " + QByteArray::number(amount, 'f', 2) + '\n';
                }
                text += '\n';
            }
            c.execute(u"COMMIT"_s);
            out.write(text);
        }));
        seedSeconds = double(t.nsecsElapsed()) / 1e9;
    }
};

Book& book()
{
    static Book b;
    return b;
}

// A loopback port nobody listens on.
int closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // The port must be read before close(), after which the server no longer reports it.
    const int port = s.serverPort();
    s.close();
    return port;
}

// Runs ledger as a child process and returns each account's balance in cents. The time covers
// starting it, reading the journal and waiting for its end, but not parsing the output. If it
// can't start, or prints nothing, the map is empty and the caller's comparison fails.
std::map<QString, qint64> ledgerBalances(const QString& journal, double* ms)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    // --flat prints one full account name a line and --no-total leaves out the closing sum, which
    // is the two-column form the loop below expects.
    p.start(u"ledger"_s, {u"-f"_s, journal, u"--cleared"_s, u"--flat"_s, u"--no-total"_s, u"balance"_s});
    p.waitForFinished(120000);
    *ms = double(t.nsecsElapsed()) / 1e6;
    std::map<QString, qint64> out;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        // "  1,234.50  A0007" becomes two parts, and with the comma removed 1234.50 * 100 rounds
        // to 123450 cents. Lines with another number of parts are passed over.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2)
            out[QString::fromLatin1(parts[1])] = std::llround(QByteArray(parts[0]).replace(",", "").toDouble() * 100);
    }
    return out;
}

void BM_LocalTrialBalanceAgainstLedger(benchmark::State& state)
{
    Book& b = book();
    ApiConfig::setServerUrl(u"http://127.0.0.1:%1"_s.arg(closedPort()));
    std::vector<double> oursMs, ledgerMs, fetchMs, openMs, queryMs;
    AccountBalances ours;
    std::map<QString, qint64> theirs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // The server address points at a closed port, so the source should be None. Another source
        // would mean that the local fallback isn't what is being measured.
        const ReportResult r = QCoro::waitFor(fetchReport(u"/accounting/reports/trial-balance?asOfDate=2026-06-30"_s,
            u"report_cache_trial_balance_bench"_s));
        if (r.source != ReportSource::None)
            state.SkipWithError("a stored copy or an answer came back");
        const qint64 fetched = t.nsecsElapsed();
        auto db = openFreshDatabase(46); // opened and keyed afresh each time
        const qint64 opened = t.nsecsElapsed();
        ours = QCoro::waitFor(AccountingRepository(*db).getAccountBalances());
        oursMs.push_back(double(t.nsecsElapsed()) / 1e6);
        fetchMs.push_back(double(fetched) / 1e6);
        openMs.push_back(double(opened - fetched) / 1e6);
        queryMs.push_back(double(t.nsecsElapsed() - opened) / 1e6);
        double lms = 0;
        theirs = ledgerBalances(b.journal, &lms);
        ledgerMs.push_back(lms);
    }
    // Per account to the cent, and the sum of all is 0.
    int mismatches = 0;
    qint64 sum = 0;
    int nonZero = 0;
    for (auto it = ours.begin(); it != ours.end(); ++it) {
        const qint64 cents = std::llround(it.value() * 100);
        sum += cents;
        // Ledger leaves accounts with a zero balance out of its report, so they aren't looked up
        // or counted.
        if (cents == 0)
            continue;
        ++nonZero;
        auto l = theirs.find(it.key());
        if (l == theirs.end() || l->second != cents)
            ++mismatches;
    }
    state.counters["accounts"] = nonZero;
    state.counters["ledger_accounts"] = double(theirs.size());
    state.counters["mismatches"] = mismatches;
    state.counters["sum_cents"] = double(sum);
    state.counters["ours_median_ms"] = medianOf(oursMs);
    // Where our time goes: the refused request, opening and keying the file, the query.
    state.counters["fetch_median_ms"] = medianOf(fetchMs);
    state.counters["open_median_ms"] = medianOf(openMs);
    state.counters["query_median_ms"] = medianOf(queryMs);
    state.counters["ledger_median_ms"] = medianOf(ledgerMs);
    state.counters["ratio"] = medianOf(oursMs) / std::max(1e-9, medianOf(ledgerMs));
    state.counters["seed_s"] = b.seedSeconds;
    std::fprintf(stderr, "trial balance: ours %.1f ms (request %.1f, open %.1f, query %.1f), ledger %.1f ms, ratio %.2f, "
                         "accounts %d/%zu, mismatches %d, sum %lld cents\n",
        medianOf(oursMs), medianOf(fetchMs), medianOf(openMs), medianOf(queryMs), medianOf(ledgerMs), medianOf(oursMs) / std::max(1e-9, medianOf(ledgerMs)), nonZero, theirs.size(),
        mismatches, (long long)sum);
    // Mismatches alone would miss an account that only ledger has. With none, each non-zero
    // account of ours is in its map, so equal counts show that the two sets are the same. The
    // speed is judged only when the results agree.
    if (mismatches != 0 || size_t(nonZero) != theirs.size() || sum != 0)
        state.SkipWithError("the local trial balance differs from ledger's");
    else
        checkRatio(state, "local trial balance (refused request, open, query)", medianOf(oursMs), "ledger balance",
            medianOf(ledgerMs), 0.10);
}
// Real time, because work is done on a worker and in a child process, which this thread's CPU time
// leaves out.
BENCHMARK(BM_LocalTrialBalanceAgainstLedger)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What keeping the balances costs the journal's writes: a page of the change log (100
// entries and their 400 lines, 500 changes, as the server sends them) applied into a
// file that keeps them, against the same page into a file whose triggers were dropped,
// in turns.
void BM_JournalPageWithKeptBalances(benchmark::State& state)
{
    static QTemporaryDir dir;
    prepareBenchPlatform(dir.path());
    const ChangeApplierRegistry registry = coreChangeAppliers();
    auto kept = openFreshDatabase(47);
    auto bare = openFreshDatabase(48);
    for (AppDatabase* db : {kept.get(), bare.get()})
        QCoro::waitFor(db->run([](DbConnection& c) {
            for (int a = 0; a < kAccounts; ++a)
                c.execute(u"INSERT INTO accounts (remote_id, code, name, account_type, is_active) VALUES (?, ?, ?, 'asset', 1)"_s,
                    {u"acc-%1"_s.arg(a), u"A%1"_s.arg(a, 4, 10, QChar(u'0')), u"Account %1"_s.arg(a)});
        }));
    // Done once the same accounts are in both files, so the triggers are what sets them apart when
    // the pages arrive.
    QCoro::waitFor(bare->run([](DbConnection& c) { KeptBalances::removeTriggers(c); }));
    const auto pageOf = [](int page) {
        std::vector<QJsonObject> changes;
        QRandomGenerator rng{quint32(page)};
        for (int i = 0; i < 100; ++i) {
            const QString entry = u"je-%1-%2"_s.arg(page).arg(i);
            // The entry goes in ahead of its four lines, which name it by journalEntryId. The page
            // number is part of the id, so a later page brings new entries and doesn't update old
            // ones.
            changes.push_back({{u"table"_s, u"journal_entries"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, entry},
                {u"row"_s, QJsonObject{{u"id"_s, entry}, {u"entryNumber"_s, u"JE-"_s + entry},
                               {u"entryDate"_s, u"2026-07-01"_s}, {u"description"_s, u"Entry"_s}, {u"status"_s, u"posted"_s}}}});
            for (int k = 0; k < 4; ++k) {
                const QString line = entry + u'-' + QString::number(k);
                changes.push_back({{u"table"_s, u"journal_entry_lines"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, line},
                    {u"row"_s, QJsonObject{{u"id"_s, line}, {u"journalEntryId"_s, entry},
                                   {u"accountId"_s, u"acc-%1"_s.arg(rng.bounded(kAccounts))},
                                   {u"debitAmount"_s, k % 2 ? u"0"_s : u"12.50"_s},
                                   {u"creditAmount"_s, k % 2 ? u"12.50"_s : u"0"_s}}}});
            }
        }
        return changes;
    };
    size_t failures = 0;
    const auto apply = [&](AppDatabase& db, const std::vector<QJsonObject>& changes) {
        // A page is one transaction. The size of what applyChanges returns is added up as failures
        // over both sides and checked after the timing.
        failures += QCoro::waitFor(db.transaction([&](DbConnection& c) { return applyChanges(c, registry, changes); })).size();
    };
    // Every page made before the clock runs, so neither side is timed making one; each
    // side applies the pages in the same order to a file of its own.
    std::vector<std::vector<QJsonObject>> pages;
    for (qint64 p = 0; p < state.max_iterations; ++p)
        pages.push_back(pageOf(int(p)));
    // Each side has its own place in pages; at() throws if a side is called more often than there
    // are pages.
    size_t keptAt = 0, bareAt = 0;
    inTurns(state, "a change-log page of 100 journal entries and 400 lines, balances kept",
        "the same page, no balances kept", 1.5, [&] { apply(*kept, pages.at(keptAt++)); },
        [&] { apply(*bare, pages.at(bareAt++)); });
    const int codes = QCoro::waitFor(kept->run([](DbConnection& c) {
        return c.scalar(u"SELECT count(*) FROM account_balances WHERE lines > 0"_s).toInt();
    }));
    if (failures || codes == 0)
        state.SkipWithError("a change failed, or no balance was kept");
}
BENCHMARK(BM_JournalPageWithKeptBalances)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

// 1,000 rows with Bengali names: shaping on this thread, the build on a worker while this
// thread keeps turning its event loop (the longest gap between two turns is reported).
void BM_SalesVatBookPdf(benchmark::State& state)
{
    static const QStringList names{u"রহিম স্টোর"_s, u"করিম ট্রেডার্স"_s, u"মায়ের দোয়া এন্টারপ্রাইজ"_s, u"সোনালী বস্ত্রালয়"_s,
        u"Green Valley Foods"_s};
    std::vector<double> totalMs, gapMs, plainMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        MushakPdfSpec spec;
        spec.title = u"মূসক ৬.২ — বিক্রয় হিসাব পুস্তক"_s;
        spec.subtitle = u"২০২৫-০৩-০১ থেকে ২০২৫-০৩-৩১"_s;
        spec.headers = {u"ক্রমিক"_s, u"চালান"_s, u"তারিখ"_s, u"গ্রাহক"_s, u"BIN"_s, u"করযোগ্য"_s, u"VAT"_s, u"মোট"_s};
        // Each row is 1000 + 150 = 1150, which over 1,000 rows gives the totals line below. Every
        // fourth row has a dash for its BIN, and since 40 is a multiple of 5 the customer names
        // repeat after 40 rows.
        for (int i = 0; i < 1000; ++i)
            spec.rows.append({QString::number(i + 1), u"INV-%1"_s.arg(i), u"2025-03-07"_s,
                names[i % names.size()] + u" %1"_s.arg(i % 40), i % 4 ? u"000123-0101"_s : u"\u2014"_s, u"1000.00"_s,
                u"150.00"_s, u"1150.00"_s});
        spec.totalsLine = u"মোট করযোগ্য 1000000.00 · VAT 150000.00 · সর্বমোট 1150000.00"_s;
        QElapsedTimer gap;
        gap.start();
        double longest = 0;
        shapeMushakRuns(spec);
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6); // shaping holds the thread once
        const double shapingMs = longest;
        // Shaping has its own counter, so the gap is reset to measure the build alone.
        longest = 0;
        // The copy of spec is taken after shaping, so the worker builds from that state and not
        // from a variable of this thread.
        QFuture<QByteArray> f = QtConcurrent::run([spec] { return buildMushakPdf(spec); });
        gap.restart();
        while (!f.isFinished()) {
            // processEvents returns as soon as nothing is waiting, or after about 5 ms of events,
            // so a long gap means this thread was held up.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        }
        benchmark::DoNotOptimize(f.result().size());
        totalMs.push_back(double(t.nsecsElapsed()) / 1e6);
        gapMs.push_back(longest);
        state.counters["shaping_ms"] = shapingMs;
        state.counters["pdf_kb"] = double(f.result().size()) / 1024;
        // The baseline: the title, the headers and every row drawn as plain QPainter text.
        QList<QStringList> plain{{spec.title, spec.subtitle}, spec.headers};
        for (const auto& row : spec.rows)
            plain << row;
        plain << QStringList{spec.totalsLine};
        plainMs.push_back(msOf([&] { benchmark::DoNotOptimize(plainPdf(plain, QString::fromLatin1(Fonts::bengaliFamily)).size()); }));
    }
    state.counters["median_ms"] = medianOf(totalMs);
    state.counters["worst_gap_ms"] = *std::max_element(gapMs.begin(), gapMs.end());
    std::printf("VAT sales book of 1,000 rows: %.2f ms (limit 2,000 ms)\n", medianOf(totalMs));
    checkRatio(state, "VAT sales book PDF, 1,000 rows", medianOf(totalMs), "the same texts as plain QPainter text",
        medianOf(plainMs), 2.0);
}
BENCHMARK(BM_SalesVatBookPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brovan::bench::runBenchmarks<QApplication>(argc, argv, [] { Fonts::registerBundled(); });
}
