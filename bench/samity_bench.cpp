// The samity's catalogue refresh: 10,000 members, 10,000 savings accounts and 5,000
// loans applied through the appliers as the refresh applies them (pages of 200 members
// applied 25 at a time, each other list in one worker transaction), beside raw prepared
// inserts of the same rows' final values into a fresh file in the same run; and the
// member search and the figures over those lists after a change.
#include "bench_database.h"
#include "bench_main.h"
#include "core/database/db_connection.h"
#include "features/samity/data/samity_catalog.h"
#include "features/samity/data/samity_rules.h"
#include "features/samity/providers/samity_providers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;
using namespace brovan::bench;

namespace {

constexpr int kMembers = 10000, kAccounts = 10000, kLoans = 5000;

QJsonArray memberRows()
{
    QJsonArray out;
    for (int i = 0; i < kMembers; ++i)
        out.append(QJsonObject{{u"id"_s, u"m-"_s + QString::number(i)}, {u"memberCode"_s, u"M-"_s + QString::number(i)},
            {u"name"_s, u"Member "_s + QString::number(i)}, {u"mobile"_s, u"0171"_s + QString::number(1000000 + i)},
            {u"memberType"_s, u"general"_s}, {u"joinDate"_s, u"2025-01-05"_s}, {u"status"_s, i % 9 ? u"active"_s : u"left"_s},
            {u"shareAmount"_s, u"500"_s}, {u"branchId"_s, u"b-1"_s}, {u"centerId"_s, u"c-"_s + QString::number(i % 40)}});
    return out;
}

QJsonArray accountRows()
{
    QJsonArray out;
    for (int i = 0; i < kAccounts; ++i)
        out.append(QJsonObject{{u"id"_s, u"a-"_s + QString::number(i)}, {u"accountNo"_s, u"SA-"_s + QString::number(i)},
            {u"memberId"_s, u"m-"_s + QString::number(i % kMembers)}, {u"schemeId"_s, u"s-1"_s}, {u"balance"_s, 1250.5 + i},
            {u"status"_s, u"active"_s}, {u"openedDate"_s, u"2025-02-01"_s}});
    return out;
}

QJsonArray loanRows()
{
    QJsonArray out;
    for (int i = 0; i < kLoans; ++i)
        out.append(QJsonObject{{u"id"_s, u"l-"_s + QString::number(i)}, {u"loanNo"_s, u"LN-"_s + QString::number(i)},
            {u"memberId"_s, u"m-"_s + QString::number(i * 2)}, {u"principal"_s, 10000}, {u"interestRate"_s, 12}, {u"term"_s, 12},
            {u"status"_s, u"disbursed"_s}, {u"applicationDate"_s, u"2025-03-01"_s}, {u"totalPayable"_s, 11200},
            {u"totalDue"_s, 8400}, {u"totalCollected"_s, 2800}});
    return out;
}

void rawInserts(DbConnection& c, const QJsonArray& members, const QJsonArray& accounts, const QJsonArray& loans)
{
    const QString m = (u"INSERT INTO samity_members (remote_id, member_code, name, mobile, member_type, join_date, status, "
                            u"share_amount, branch_remote_id, center_remote_id, is_synced, created_at) VALUES (?,?,?,?,?,?,?,?,?,?,1,?)"_s);
    for (const QJsonValue& v : members) {
        const QJsonObject r = v.toObject();
        c.execute(m, {r[u"id"_s].toString(), r[u"memberCode"_s].toString(), r[u"name"_s].toString(), r[u"mobile"_s].toString(),
            u"general"_s, 1736035200, r[u"status"_s].toString(), 500.0, u"b-1"_s, r[u"centerId"_s].toString(), 1736035200});
    }
    const QString a = (u"INSERT INTO samity_savings_accounts (remote_id, account_no, member_id, scheme_remote_id, balance, "
                            u"status, opened_date, is_synced, created_at) VALUES (?,?,?,?,?,?,?,1,?)"_s);
    int n = 0;
    for (const QJsonValue& v : accounts) {
        const QJsonObject r = v.toObject();
        c.execute(a, {r[u"id"_s].toString(), r[u"accountNo"_s].toString(), qint64(++n % kMembers + 1), u"s-1"_s,
            r[u"balance"_s].toDouble(), u"active"_s, 1738368000, 1738368000});
    }
    const QString l = (u"INSERT INTO samity_loans (remote_id, loan_no, member_id, principal, interest_rate, term, status, "
                            u"application_date, total_payable, total_due, total_collected, is_synced, created_at) "
                            u"VALUES (?,?,?,?,?,?,?,?,?,?,?,1,?)"_s);
    n = 0;
    for (const QJsonValue& v : loans) {
        const QJsonObject r = v.toObject();
        c.execute(l, {r[u"id"_s].toString(), r[u"loanNo"_s].toString(), qint64(2 * ++n), 10000.0, 12.0, qint64(12), u"disbursed"_s,
            1740787200, 11200.0, 8400.0, 2800.0, 1740787200});
    }
}

struct SamityBenchEnv {
    QTemporaryDir dir;
    int serial = 0;
    QJsonArray members = memberRows(), accounts = accountRows(), loans = loanRows();
    SamityBenchEnv() { prepareBenchPlatform(dir.path()); }
};

SamityBenchEnv& env()
{
    static SamityBenchEnv e;
    return e;
}

void BM_SamityRefreshBesideRawInserts(benchmark::State& state)
{
    auto& e = env();
    double applySeconds = 0, rawSeconds = 0, wholeSeconds = 0;
    for (auto _ : state) {
        auto db = openFreshDatabase(++e.serial);
        auto raw = openFreshDatabase(++e.serial);
        QElapsedTimer t;
        t.start();
        // As the refresh applies its member pages: so many pages of 200 per transaction.
        constexpr int kApply = 200 * SamityCatalogApi::kMemberPagesPerApply;
        for (int from = 0; from < kMembers; from += kApply) {
            QJsonArray page;
            for (int i = from; i < from + kApply && i < kMembers; ++i)
                page.append(e.members[i]);
            QCoro::waitFor(db->transaction([page](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_members"_s, page); }));
        }
        QCoro::waitFor(db->transaction([&e](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_savings_accounts"_s, e.accounts); }));
        QCoro::waitFor(db->transaction([&e](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_loans"_s, e.loans); }));
        applySeconds += double(t.nsecsElapsed()) / 1e9;
        // The same rows applied with the members in one transaction: the cost of the
        // appliers alone, without the page commits (each one synced to disk).
        auto whole = openFreshDatabase(++e.serial);
        t.restart();
        QCoro::waitFor(whole->transaction([&e](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_members"_s, e.members); }));
        QCoro::waitFor(whole->transaction([&e](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_savings_accounts"_s, e.accounts); }));
        QCoro::waitFor(whole->transaction([&e](DbConnection& c) { return SamityCatalogApi::applyRows(c, u"samity_loans"_s, e.loans); }));
        wholeSeconds += double(t.nsecsElapsed()) / 1e9;
        t.restart();
        QCoro::waitFor(raw->transaction([&e](DbConnection& c) { rawInserts(c, e.members, e.accounts, e.loans); }));
        rawSeconds += double(t.nsecsElapsed()) / 1e9;
    }
    const double rows = double(kMembers + kAccounts + kLoans) * double(state.iterations());
    state.counters["apply_rows/s"] = rows / applySeconds;
    state.counters["raw_rows/s"] = rows / rawSeconds;
    state.counters["apply_vs_raw_%"] = 100.0 * rawSeconds / applySeconds;
    state.counters["apply_3_txns_vs_raw_%"] = 100.0 * rawSeconds / wholeSeconds;
    // The part of the time that is the page commits: the same appliers in three
    // transactions, beside the same baseline.
    std::printf("samity refresh in three transactions: %.2f ms, ratio %.2f to the raw inserts\n",
        wholeSeconds * 1000 / double(state.iterations()), wholeSeconds / std::max(1e-9, rawSeconds));
    // At least 40 % of the raw inserts' speed: at most 2.5 times their time.
    checkRatio(state, "samity refresh of 25,000 rows in pages", applySeconds * 1000 / double(state.iterations()),
        "raw prepared inserts of the same rows", rawSeconds * 1000 / double(state.iterations()), 2.5);
}

void BM_SamityFilterAndFigures(benchmark::State& state)
{
    std::vector<SamityMember> members;
    std::vector<SamitySavingsAccount> accounts;
    std::vector<SamityLoan> loans;
    for (int i = 0; i < kMembers; ++i) {
        SamityMember m;
        m.id = i + 1;
        m.name = u"Member "_s + QString::number(i);
        m.memberCode = u"M-"_s + QString::number(i);
        m.mobile = u"0171"_s + QString::number(1000000 + i);
        m.status = i % 9 ? u"active"_s : u"left"_s;
        m.centerRemoteId = u"c-"_s + QString::number(i % 40);
        m.branchRemoteId = u"b-1"_s;
        members.push_back(m);
        SamitySavingsAccount a;
        a.id = i + 1;
        a.memberId = i + 1;
        a.balance = 1250.5 + i;
        a.status = u"active"_s;
        accounts.push_back(a);
        if (i % 2 == 0) {
            SamityLoan l;
            l.id = i + 1;
            l.memberId = i + 1;
            l.status = u"disbursed"_s;
            l.totalDue = 8400;
            loans.push_back(l);
        }
    }
    // The baselines: the four searches as a plain case-insensitive search of each
    // active member's name, code and mobile; the figures as one plain pass summing the
    // savings and the dues by member.
    const auto plainSearches = [&] {
        for (const QString& typed : {u"b"_s, u"be"_s, u"ber 9"_s, u"ber 99"_s}) {
            std::vector<int> kept;
            for (int k = 0; k < int(members.size()); ++k) {
                const SamityMember& m = members[size_t(k)];
                if (m.status == u"active"_s
                    && (m.name.contains(typed, Qt::CaseInsensitive) || m.memberCode.value_or(QString()).contains(typed, Qt::CaseInsensitive)
                        || m.mobile.value_or(QString()).contains(typed, Qt::CaseInsensitive)))
                    kept.push_back(k);
            }
            benchmark::DoNotOptimize(kept.data());
        }
    };
    const auto plainFigures = [&] {
        std::vector<double> saved(members.size() + 1), due(members.size() + 1);
        for (const SamitySavingsAccount& a : accounts)
            saved[size_t(a.memberId.value_or(0))] += a.balance;
        for (const SamityLoan& l : loans)
            due[size_t(l.memberId.value_or(0))] += l.totalDue;
        double active = 0;
        for (const SamityMember& m : members)
            active += m.status == u"active"_s ? saved[size_t(m.id)] + due[size_t(m.id)] : 0;
        benchmark::DoNotOptimize(active);
    };
    const auto figures = [&] {
        benchmark::DoNotOptimize(SamityProviders::samitySummary(members, accounts, loans));
        benchmark::DoNotOptimize(samity::branchRollup(u"b-1"_s, {u"c-1"_s, u"c-2"_s}, members, accounts, loans));
        benchmark::DoNotOptimize(samity::centerRollup(u"c-3"_s, members, accounts, loans));
    };
    double filterMs = 0, keystrokeMs = 0;
    std::vector<double> figuresMs, plainFiguresMs;
    int turn = 0, retaken = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        // As the picker runs it: the list folded once when it arrives, then one search per
        // keystroke, giving the matches' places in the list (as the baseline does), from
        // which the screen builds the rows it shows.
        const samity::MemberSearchIndex index(members);
        for (const QString& typed : {u"b"_s, u"be"_s, u"ber 9"_s, u"ber 99"_s})
            benchmark::DoNotOptimize(index.matches(typed, samity::MemberStatusFilter::active));
        filterMs = std::max(filterMs, double(t.nsecsElapsed()) / 1e6);
        t.restart();
        for (const QString& typed : {u"b"_s, u"be"_s, u"ber 9"_s, u"ber 99"_s})
            benchmark::DoNotOptimize(index.matches(typed, samity::MemberStatusFilter::active));
        keystrokeMs = std::max(keystrokeMs, double(t.nsecsElapsed()) / 4e6);
        filterMs = std::max(filterMs, double(t.nsecsElapsed()) / 1e6);
        // The figures and their baseline in turns, after the same searches, each first in
        // every other run: a burst of load, and the caches the searches left cold, fall
        // on both alike. The worst of 20 runs of a millisecond is one time slice of
        // another process when the machine is busy, so a turn in which either lost its
        // core for longer than a tenth of a millisecond is taken again (at most ten times).
        const bool plainFirst = turn++ % 2;
        double ms = 0, plainMs = 0;
        for (int again = 0;; ++again) {
            double waited = 0, plainWaited = 0;
            if (plainFirst) {
                plainMs = msOf(plainFigures, plainWaited);
                ms = msOf(figures, waited);
            } else {
                ms = msOf(figures, waited);
                plainMs = msOf(plainFigures, plainWaited);
            }
            if ((waited < 0.1 && plainWaited < 0.1) || again == 10)
                break;
            ++retaken;
        }
        figuresMs.push_back(ms);
        plainFiguresMs.push_back(plainMs);
    }
    const double worstFigures = *std::max_element(figuresMs.begin(), figuresMs.end());
    const double worstPlainFigures = *std::max_element(plainFiguresMs.begin(), plainFiguresMs.end());
    state.counters["fold_and_4_searches_worst_ms"] = filterMs;
    state.counters["search_per_keystroke_worst_ms"] = keystrokeMs;
    state.counters["summary_rollups_worst_ms"] = worstFigures;
    state.counters["summary_rollups_median_ms"] = medianOf(figuresMs);
    state.counters["plain_figures_median_ms"] = medianOf(plainFiguresMs);
    // The search's baseline after the measured runs.
    std::vector<double> plainSearchMs;
    for (int k = 0; k < 20; ++k)
        plainSearchMs.push_back(msOf(plainSearches));
    // Worst against worst: the measured loop keeps the longest of its runs.
    checkRatio(state, "samity member search, 25,000, a keystroke (worst)", keystrokeMs,
        "a plain case-insensitive search (worst)", *std::max_element(plainSearchMs.begin(), plainSearchMs.end()) / 4, 1.5);
    std::printf("samity summary and rollups, medians: %.2f ms against %.2f ms, ratio %.2f; turns taken again: %d\n",
        medianOf(figuresMs), medianOf(plainFiguresMs), medianOf(figuresMs) / std::max(1e-9, medianOf(plainFiguresMs)),
        retaken);
    state.counters["figures_turns_taken_again"] = retaken;
    checkRatio(state, "samity summary and rollups (worst)", worstFigures, "one plain pass summing by member (worst)",
        worstPlainFigures, 3.0);
}

} // namespace

BENCHMARK(BM_SamityRefreshBesideRawInserts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_SamityFilterAndFigures)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
