// The samity loan list's filter per keystroke over 5,000 loans of 10,000 members (goal:
// under 16 ms), with 20,000 savings accounts in the same file.
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"
#include "core/database/database_provider.h"
#include "core/database/statement.h"
#include "features/samity/providers/samity_hub_controller.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_member_list_controller.h"
#include "features/samity/providers/samity_place_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

// Measures four parts of the samity screens against raw statements run on the same seeded
// database. The first call of samityEnv() builds that database, and later calls share it, so each
// benchmark calls it before making a controller. Each benchmark then hands bench::inTurns two
// closures, one driving a controller and one doing comparable reading through DbConnection. The
// first three wait until their controller holds the expected rows, while the centre benchmark
// warms the lists first and expects its rows at once. The waits and the centre check compare
// against seeded counts, so a change to the seed must be carried into them.
constexpr int kSamityMembers = 10000;
constexpr int kSamityAccounts = 20000;
constexpr int kSamityLoans = 5000;

struct SamityBenchEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    SamityBenchEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        // The plain pointer is taken before the move, because owned is empty afterwards. The
        // provider then owns the database and db only borrows it.
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        // All 35,000 rows go into one transaction, so there is one commit instead of one per
        // insert, and waitFor holds the constructor until it is done.
        QCoro::waitFor(db->transaction([](DbConnection& c) {
            // Codes are padded to five digits, M-00001 to M-10000. Every tenth member is given the
            // status left, which makes 9,000 active and 1,000 left.
            for (int i = 1; i <= kSamityMembers; ++i)
                c.execute(u"INSERT INTO samity_members (name, member_code, status) VALUES (?, ?, ?)"_s,
                    {u"সদস্য Member "_s + QString::number(i), u"M-%1"_s.arg(i, 5, 10, QChar(u'0')),
                        i % 10 ? u"active"_s : u"left"_s});
            // Adding 1 to the remainder keeps member_id within 1 to 10,000 and gives each member
            // exactly two accounts: member 2 gets i = 1 and 10,001, member 1 gets i = 10,000 and
            // 20,000. This relies on the new members having ids counted from 1.
            for (int i = 1; i <= kSamityAccounts; ++i)
                c.execute(u"INSERT INTO samity_savings_accounts (member_id, balance, status) VALUES (?, ?, 'active')"_s,
                    {1 + i % kSamityMembers, double(i % 5000)});
            const char* statuses[] = {"disbursed", "pending", "approved", "closed", "rejected"};
            // 7 shares no factor with 10,000, so the 5,000 loans fall on 5,000 different members
            // and the other half have none. Loan 1 goes to member 8 with status pending.
            for (int i = 1; i <= kSamityLoans; ++i)
                c.execute(u"INSERT INTO samity_loans (member_id, loan_no, status, principal, total_due) VALUES (?, ?, ?, ?, ?)"_s,
                    {1 + (i * 7) % kSamityMembers, u"L-%1"_s.arg(i, 5, 10, QChar(u'0')),
                        QString::fromLatin1(statuses[i % 5]), 10000.0, double(i % 1000)});
            return 0;
        }));
    }
    // The body runs before the members are destroyed, so the database is reset while its temporary
    // folder still exists.
    ~SamityBenchEnv() { resetDatabaseForTests(); }
};

SamityBenchEnv& samityEnv()
{
    static SamityBenchEnv env;
    return env;
}

void waitUntil(const std::function<bool()>& ready)
{
    bench::turnUntil(ready, 60000);
}

// The raw filter of a list: one LIKE statement, the matching rows' ids read.
qsizetype rawIds(const QString& sql, const QString& typed)
{
    return QCoro::waitFor(samityEnv().db->run([sql, like = u"%"_s + typed.trimmed() + u"%"_s](DbConnection& c) {
        Statement st = c.prepare(sql);
        // The one binding fills every ?1 in the statement, however many columns it is compared
        // with. An empty typed text becomes %%, which matches any text.
        st.bind(1, like);
        qsizetype n = 0;
        while (st.step())
            ++n;
        return n;
    }));
}

void BM_SamityLoanListKeystroke(benchmark::State& state)
{
    samityEnv();
    SamityLoanListController ctl;
    // Keystrokes must not be timed against a list that is still filling, so the full count is
    // awaited as well as the end of loading.
    waitUntil([&] { return !ctl.loading() && ctl.count() == kSamityLoans; });
    // The texts grow and then shrink, so the filter both narrows and widens, and the empty one
    // brings back the whole list. Case aside, m-00 fits the codes of members 1 to 999 and m-001
    // those of 100 to 199.
    const QStringList typed{u"m"_s, u"m-"_s, u"m-0"_s, u"m-00"_s, u"m-001"_s, u"m-00"_s, u"m-0"_s, u"m-"_s, u"m"_s, QString()};
    int i = 0, j = 0;
    bench::inTurns(state, "samity loan list keystroke, 5,000", "the raw filter query over loans and members", 2.0,
        [&] {
            ctl.setSearchText(typed.at(i++ % typed.size()));
            benchmark::DoNotOptimize(ctl.count());
        },
        [&] {
            benchmark::DoNotOptimize(rawIds(u"SELECT l.id FROM samity_loans l LEFT JOIN samity_members m ON m.id = l.member_id "
                                            u"WHERE l.loan_no LIKE ?1 OR m.name LIKE ?1 OR m.member_code LIKE ?1 "
                                            u"ORDER BY l.id DESC"_s,
                typed.at(j++ % typed.size())));
        });
}
BENCHMARK(BM_SamityLoanListKeystroke)->Unit(benchmark::kMillisecond)->Iterations(500);

// The member register's filter per keystroke over 10,000 members (goal: under 16 ms).
void BM_SamityMemberListKeystroke(benchmark::State& state)
{
    samityEnv();
    SamityMemberListController ctl;
    // The count includes the 1,000 members who left, so this wait ends only if the list starts
    // without a status filter.
    waitUntil([&] { return !ctl.loading() && ctl.count() == kSamityMembers; });
    const QStringList typed{u"m"_s, u"me"_s, u"mem"_s, u"m-01"_s, u"m-012"_s, u"m-01"_s, u"mem"_s, u"me"_s, u"m"_s, QString()};
    int i = 0, j = 0;
    bench::inTurns(state, "samity member list keystroke, 10,000", "the raw filter query over members", 2.0,
        [&] {
            ctl.setSearchText(typed.at(i++ % typed.size()));
            benchmark::DoNotOptimize(ctl.count());
        },
        [&] {
            benchmark::DoNotOptimize(rawIds(u"SELECT id FROM samity_members WHERE name LIKE ?1 OR member_code LIKE ?1 "
                                            u"ORDER BY name, id"_s,
                typed.at(j++ % typed.size())));
        });
    // Reading a counter that nobody has set creates it as 0, so this line must follow inTurns. The
    // limit is only printed here, not compared.
    std::printf("samity member list keystroke: %.2f ms (limit 16 ms)\n", state.counters["median_ms"].value);
}
BENCHMARK(BM_SamityMemberListKeystroke)->Unit(benchmark::kMillisecond)->Iterations(500);

// A member's profile from choosing it to its four lists shown (goal: under 100 ms).
void BM_SamityMemberDetailOpen(benchmark::State& state)
{
    samityEnv();
    qint64 id = 1, rawId = 2;
    bench::inTurns(state, "samity member profile opened", "its four lists read raw", 2.0,
        [&] {
            SamityMemberDetailController ctl;
            ctl.setMemberId(id);
            // Two accounts is what the seed gives every member. Loans cannot be part of the
            // condition, as half the members have none and the wait would not end for them.
            waitUntil([&] { return !ctl.member().isEmpty() && ctl.accounts().size() >= 2; });
            benchmark::DoNotOptimize(ctl.loans().size());
            // Steps through scattered members and stays within 1 to 9,000: 1, 14, 183, 2380. The
            // raw side takes the same step from 2, giving 27, then 352.
            id = 1 + (id * 13) % 9000;
        },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(samityEnv().db->run([m = rawId](DbConnection& c) {
                qsizetype n = 0;
                // A comparison in ORDER BY yields 1 or 0, so descending order puts active accounts
                // and disbursed loans first, then the newest ids. The seed writes no savings
                // transactions, so the last statement finds no rows.
                for (const char16_t* sql : {u"SELECT * FROM samity_members WHERE id = ?",
                         u"SELECT * FROM samity_savings_accounts WHERE member_id = ? ORDER BY (status = 'active') DESC, id DESC",
                         u"SELECT * FROM samity_loans WHERE member_id = ? ORDER BY (status = 'disbursed') DESC, id DESC",
                         u"SELECT * FROM samity_savings_transactions WHERE member_id = ? ORDER BY txn_date DESC, id DESC"}) {
                    Statement st = c.prepare(QString::fromUtf16(sql));
                    st.bind(1, m);
                    while (st.step())
                        n += st.value(0).toLongLong() > 0;
                }
                return n;
            })));
            rawId = 1 + (rawId * 13) % 9000;
        });
    std::printf("samity member profile opened: %.2f ms (limit 100 ms)\n", state.counters["median_ms"].value);
}
BENCHMARK(BM_SamityMemberDetailOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A centre of 500 of the 10,000 members (each with two accounts), from handing the
// centre over to its member table's rows, each with its savings and loan due (goal:
// under 50 ms). The figures come from one pass over the lists, not one per member.
void BM_SamityCentreOf500MembersTable(benchmark::State& state)
{
    auto& env = samityEnv();
    // A benchmark function can be entered more than once, and the static makes sure that the
    // centre is inserted only the first time.
    static const bool seeded = [&env] {
        QCoro::waitFor(env.db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO samity_centers (remote_id, code, branch_remote_id, name) VALUES ('c-500', 'CT-500', 'sb-1', 'Bench centre')"_s);
            // Ids 20, 40 and so on up to 10,000 make 500 members. All of them have the status
            // left, since a multiple of 20 is also one of 10, so the count of 500 holds only while
            // such members are listed.
            c.execute(u"UPDATE samity_members SET center_remote_id = 'c-500' WHERE id % 20 = 0"_s);
            return 0;
        }));
        return true;
    }();
    benchmark::DoNotOptimize(seeded);
    const QVariantMap centre{{u"id"_s, 1}, {u"remoteId"_s, u"c-500"_s}, {u"code"_s, u"CT-500"_s}, {u"branchRemoteId"_s, u"sb-1"_s},
        {u"name"_s, u"Bench centre"_s}, {u"meetingDay"_s, 0}, {u"isActive"_s, true}};
    {
        // The shared lists deliver the centre's members before the clock runs.
        SamityCenterDetailController warm;
        warm.setCenter(centre);
        waitUntil([&] { return warm.members().size() == 500; });
    }
    // The baseline: the centre's members with their savings and loan due summed per
    // member, in one statement, raw.
    bench::inTurns(state, "samity centre of 500 members, its table", "the members and their sums, raw", 2.0,
        [&] {
            SamityCenterDetailController ctl;
            ctl.setCenter(centre);
            // Nothing waits between setCenter and this check, so the members must be there as soon
            // as it returns. A short table marks the run as failed instead of giving a flattering
            // time.
            if (ctl.members().size() != 500)
                state.SkipWithError("the centre's members are not all there");
            benchmark::DoNotOptimize(ctl.members().size());
        },
        [&] {
            benchmark::DoNotOptimize(QCoro::waitFor(env.db->run([](DbConnection& c) {
                // Each sum is grouped by member before the join. Joining accounts and loans
                // directly would pair every loan with both accounts and count its due twice.
                Statement st = c.prepare(u"SELECT m.id, m.name, m.member_code, s.total, l.due FROM samity_members m "
                                         u"LEFT JOIN (SELECT member_id, SUM(balance) AS total FROM samity_savings_accounts "
                                         u"GROUP BY member_id) s ON s.member_id = m.id "
                                         u"LEFT JOIN (SELECT member_id, SUM(total_due) AS due FROM samity_loans "
                                         u"GROUP BY member_id) l ON l.member_id = m.id "
                                         u"WHERE m.center_remote_id = 'c-500' ORDER BY m.name, m.id"_s);
                double sum = 0;
                // A member without a loan has a null due, which adds 0. Adding the length of the
                // name makes the loop read the text too.
                while (st.step())
                    sum += st.value(3).toDouble() + st.value(4).toDouble() + double(st.value(1).toString().size());
                return sum;
            })));
        });
    std::printf("samity centre of 500 members: %.2f ms (limit 50 ms)\n", state.counters["median_ms"].value);
}
BENCHMARK(BM_SamityCentreOf500MembersTable)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
} // namespace brovan

int main(int argc, char** argv)
{
    // The exit code is the one runBenchmarks returns; the limits printed by the benchmarks above
    // do not change it.
    return brovan::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
