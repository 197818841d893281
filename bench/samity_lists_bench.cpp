// The samity loan list's filter per keystroke over 5,000 loans of 10,000 members (goal:
// under 16 ms), with 20,000 savings accounts in the same file.
#include "bench_database.h"
#include "bench_main.h"
#include "core/database/database_provider.h"
#include "features/samity/providers/samity_hub_controller.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_member_list_controller.h"
#include "features/samity/providers/samity_place_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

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
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        QCoro::waitFor(db->transaction([](DbConnection& c) {
            for (int i = 1; i <= kSamityMembers; ++i)
                c.execute(u"INSERT INTO samity_members (name, member_code, status) VALUES (?, ?, ?)"_s,
                    {u"সদস্য Member "_s + QString::number(i), u"M-%1"_s.arg(i, 5, 10, QChar(u'0')),
                        i % 10 ? u"active"_s : u"left"_s});
            for (int i = 1; i <= kSamityAccounts; ++i)
                c.execute(u"INSERT INTO samity_savings_accounts (member_id, balance, status) VALUES (?, ?, 'active')"_s,
                    {1 + i % kSamityMembers, double(i % 5000)});
            const char* statuses[] = {"disbursed", "pending", "approved", "closed", "rejected"};
            for (int i = 1; i <= kSamityLoans; ++i)
                c.execute(u"INSERT INTO samity_loans (member_id, loan_no, status, principal, total_due) VALUES (?, ?, ?, ?, ?)"_s,
                    {1 + (i * 7) % kSamityMembers, u"L-%1"_s.arg(i, 5, 10, QChar(u'0')),
                        QString::fromLatin1(statuses[i % 5]), 10000.0, double(i % 1000)});
            return 0;
        }));
    }
    ~SamityBenchEnv() { resetDatabaseForTests(); }
};

SamityBenchEnv& samityEnv()
{
    static SamityBenchEnv env;
    return env;
}

void waitUntil(const std::function<bool()>& ready)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void BM_SamityLoanListKeystroke(benchmark::State& state)
{
    samityEnv();
    SamityLoanListController ctl;
    waitUntil([&] { return !ctl.loading() && ctl.count() == kSamityLoans; });
    const QStringList typed{u"m"_s, u"m-"_s, u"m-0"_s, u"m-00"_s, u"m-001"_s, u"m-00"_s, u"m-0"_s, u"m-"_s, u"m"_s, QString()};
    int i = 0;
    for (auto _ : state) {
        ctl.setSearchText(typed.at(i++ % typed.size()));
        benchmark::DoNotOptimize(ctl.count());
    }
}
BENCHMARK(BM_SamityLoanListKeystroke)->Unit(benchmark::kMillisecond);

// The member register's filter per keystroke over 10,000 members (goal: under 16 ms).
void BM_SamityMemberListKeystroke(benchmark::State& state)
{
    samityEnv();
    SamityMemberListController ctl;
    waitUntil([&] { return !ctl.loading() && ctl.count() == kSamityMembers; });
    const QStringList typed{u"m"_s, u"me"_s, u"mem"_s, u"m-01"_s, u"m-012"_s, u"m-01"_s, u"mem"_s, u"me"_s, u"m"_s, QString()};
    int i = 0;
    for (auto _ : state) {
        ctl.setSearchText(typed.at(i++ % typed.size()));
        benchmark::DoNotOptimize(ctl.count());
    }
}
BENCHMARK(BM_SamityMemberListKeystroke)->Unit(benchmark::kMillisecond);

// A member's profile from choosing it to its four lists shown (goal: under 100 ms).
void BM_SamityMemberDetailOpen(benchmark::State& state)
{
    samityEnv();
    qint64 id = 1;
    for (auto _ : state) {
        SamityMemberDetailController ctl;
        ctl.setMemberId(id);
        waitUntil([&] { return !ctl.member().isEmpty() && ctl.accounts().size() >= 2; });
        benchmark::DoNotOptimize(ctl.loans().size());
        id = 1 + (id * 13) % 9000;
    }
}
BENCHMARK(BM_SamityMemberDetailOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A centre of 500 of the 10,000 members (each with two accounts), from handing the
// centre over to its member table's rows, each with its savings and loan due (goal:
// under 50 ms). The figures come from one pass over the lists, not one per member.
void BM_SamityCentreOf500MembersTable(benchmark::State& state)
{
    auto& env = samityEnv();
    static const bool seeded = [&env] {
        QCoro::waitFor(env.db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO samity_centers (remote_id, code, branch_remote_id, name) VALUES ('c-500', 'CT-500', 'sb-1', 'Bench centre')"_s);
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
    for (auto _ : state) {
        SamityCenterDetailController ctl;
        ctl.setCenter(centre);
        if (ctl.members().size() != 500)
            state.SkipWithError("the centre's members are not all there");
        benchmark::DoNotOptimize(ctl.members().size());
    }
}
BENCHMARK(BM_SamityCentreOf500MembersTable)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brovan

int main(int argc, char** argv)
{
    return brovan::bench::runBenchmarks<QGuiApplication>(argc, argv);
}
