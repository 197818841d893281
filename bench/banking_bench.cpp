// Bank movements on a real encrypted file: one account with 20,000 movements listed by
// the transactions screen's controller (the live query delivered and the first screenful
// of rows built), and entering one more movement (balance read, insert, balance update,
// read-back, outbox row; one transaction), with the median and the 95th percentile.
#include "core/database/database_provider.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

constexpr int kMovements = 20000;

template <class T>
T waitBank(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct BankEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    qint64 account = 0;
    BankEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        account = waitBank(BankingService::forCurrentDatabase().createBankAccount(
            u"Current"_s, u"Sonali Bank"_s, std::nullopt, u"0112"_s, u"current"_s, 100000, std::nullopt));
        waitBank(db->transaction([a = account](DbConnection& c) {
            double balance = 100000;
            const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
            for (int i = 0; i < kMovements; ++i) {
                const double credit = i % 3 ? 0 : 1250.5;
                const double debit = i % 3 ? 310.25 : 0;
                balance += credit - debit;
                c.execute(u"INSERT INTO bank_transactions (remote_id, bank_account_id, transaction_date, description, "
                          u"reference, debit_amount, credit_amount, running_balance, is_reconciled, is_synced) "
                          u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"_s,
                    {u"srv-t"_s + QString::number(i), a, start.addSecs(qint64(i) * 3600).toSecsSinceEpoch(),
                        u"Movement "_s + QString::number(i), u"REF-"_s + QString::number(i), debit, credit, balance,
                        i % 5 == 0});
            }
            c.execute(u"UPDATE bank_accounts SET current_balance = ? WHERE id = ?"_s, {balance, a});
        }));
    }
    ~BankEnv() { resetDatabaseForTests(); }
};

BankEnv& bankEnv()
{
    static BankEnv env;
    return env;
}

void BM_ListTwentyThousandMovements(benchmark::State& state)
{
    BankEnv& env = bankEnv();
    const BankAccount account = waitBank(env.db->selectOne(BankAccountsTable(), u"WHERE id = ?"_s, {env.account}));
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        BankTransactionsController ctl;
        ctl.setAccount(BankingHubController::rowOf(account));
        while (ctl.loading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (int i = 0; i < 40; ++i)
            benchmark::DoNotOptimize(ctl.row(i));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (ctl.count() != kMovements)
            state.SkipWithError("the list did not hold every movement");
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_ListTwentyThousandMovements)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_EnterMovement(benchmark::State& state)
{
    BankEnv& env = bankEnv();
    const BankingService banking = BankingService::forCurrentDatabase();
    std::vector<double> ms;
    int serial = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        waitBank(banking.addBankTransaction(env.account, QDateTime::currentDateTime(),
            u"Deposit "_s + QString::number(++serial), std::nullopt, 500.125, 0));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["median_ms"] = bench::medianOf(ms);
    state.counters["p95_ms"] = bench::p95Of(ms);
}
BENCHMARK(BM_EnterMovement)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
