// Bank movements on a real encrypted file: one account with 20,000 movements listed by
// the transactions screen's controller (the live query delivered and the first screenful
// of rows built), and entering one more movement (balance read, insert, balance update,
// read-back, outbox row; one transaction), with the median and the 95th percentile.
#include "core/database/database_provider.h"
#include "core/database/statement.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Also the exact count the list benchmark expects from the controller, so nothing may add
// movements to the account before that benchmark has run.
constexpr int kMovements = 20000;

template <class T>
T waitBank(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Holds one account with its history, shared by both benchmarks. The destructor lets the database
// go before the members, and with them the directory, are destroyed.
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
        // The 100000 given here is also where the running balance below starts; keep the two
        // equal.
        account = waitBank(BankingService::forCurrentDatabase().createBankAccount(
            u"Current"_s, u"Sonali Bank"_s, std::nullopt, u"0112"_s, u"current"_s, 100000, std::nullopt));
        waitBank(db->transaction([a = account](DbConnection& c) {
            double balance = 100000;
            // Movements are one hour apart, so no two share a timestamp and newest first is simply
            // the reverse of the insert order. The 20,000 hours reach into April 2026.
            const QDateTime start(QDate(2024, 1, 1), QTime(10, 0));
            for (int i = 0; i < kMovements; ++i) {
                // One credit is followed by two debits, a net gain of 630 every three rows: 100000
                // becomes 101250.5, then 100940.25, then 100630. Both amounts are exact in binary,
                // so the running balance gathers no rounding error.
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
            // The rows were inserted directly, so the account's balance has to be brought level
            // with the last running balance by hand: 4300520.25.
            c.execute(u"UPDATE bank_accounts SET current_balance = ? WHERE id = ?"_s, {balance, a});
        }));
    }
    ~BankEnv() { resetDatabaseForTests(); }
};

// Seeded on the first call and kept for the whole run, so what one benchmark writes is there for
// the next.
BankEnv& bankEnv()
{
    static BankEnv env;
    return env;
}

void BM_ListTwentyThousandMovements(benchmark::State& state)
{
    BankEnv& env = bankEnv();
    // The account is read once, outside the measured part; the controller only needs it as the row
    // that rowOf makes.
    const BankAccount account = waitBank(env.db->selectOne(BankAccountsTable(), u"WHERE id = ?"_s, {env.account}));
    const qint64 id = env.account;
    bench::inTurns(state, "bank movements listed, 20,000", "the account's movements read raw, newest first", 2.0,
        [&] {
            // A new controller for each turn makes every turn load the list from the start,
            // instead of finding it already filled.
            BankTransactionsController ctl;
            ctl.setAccount(BankingHubController::rowOf(account));
            // The list arrives through the event loop, so rows can't be asked for until loading
            // has ended.
            bench::turnUntil([&] { return !ctl.loading(); });
            for (int i = 0; i < 40; ++i)
                benchmark::DoNotOptimize(ctl.row(i));
            if (ctl.count() != kMovements)
                state.SkipWithError("the list did not hold every movement");
        },
        [&] {
            benchmark::DoNotOptimize(waitBank(env.db->run([id](DbConnection& c) {
                // The id breaks ties between equal dates, which gives the rows one definite order.
                Statement st = c.prepare(u"SELECT id, transaction_date, description, reference, debit_amount, "
                                         u"credit_amount, running_balance, is_reconciled FROM bank_transactions "
                                         u"WHERE bank_account_id = ? ORDER BY transaction_date DESC, id DESC"_s);
                // Parameters are numbered from 1 but columns from 0: value(4) is the debit,
                // value(6) the running balance and value(2) the description.
                st.bind(1, id);
                double sum = 0;
                while (st.step())
                    sum += st.value(4).toDouble() + st.value(6).toDouble() + double(st.value(2).toString().size());
                return sum;
            })));
        });
}
BENCHMARK(BM_ListTwentyThousandMovements)->Iterations(15)->Unit(benchmark::kMillisecond);

// Both sides add movements to the shared account, so this must stay registered after the list
// benchmark, which counts the rows. Benchmarks run in the order of registration by default.
void BM_EnterMovement(benchmark::State& state)
{
    BankEnv& env = bankEnv();
    const BankingService banking = BankingService::forCurrentDatabase();
    // The baseline: the same balance read, movement, balance update and outbox row as
    // plain statements in one transaction.
    bench::measureAgainstRaw(
        state, "bank movement entered", 2.0,
        [&](int serial) {
            waitBank(banking.addBankTransaction(env.account, QDateTime::currentDateTime(),
                u"Deposit "_s + QString::number(serial), std::nullopt, 500.125, 0));
        },
        [&](int serial) {
            waitBank(env.db->transaction([a = env.account, serial](DbConnection& c) {
                // The balance is read anew inside the transaction, so each turn builds on whatever
                // the turn before it left, whichever side wrote it.
                const double balance =
                    c.scalar(u"SELECT current_balance FROM bank_accounts WHERE id = ?"_s, {a}).toDouble() + 500.125;
                c.execute(u"INSERT INTO bank_transactions (bank_account_id, transaction_date, description, "
                          u"debit_amount, credit_amount, running_balance) VALUES (?, ?, ?, 500.125, 0, ?)"_s,
                    {a, QDateTime::currentSecsSinceEpoch(), u"Raw deposit "_s + QString::number(serial), balance});
                // Taken before the outbox insert, which would replace the last row id with its
                // own; the outbox row must point at the movement.
                const qint64 id = c.lastInsertRowId();
                c.execute(u"UPDATE bank_accounts SET current_balance = ? WHERE id = ?"_s, {balance, a});
                c.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload) VALUES ('CREATE', "
                          u"'BankTransaction', ?, '{}')"_s,
                    {id});
                return 0;
            }));
        });
}
BENCHMARK(BM_EnterMovement)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
