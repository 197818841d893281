// The customer's page of a customer with 5,000 invoices and 5,000 payments on a real
// encrypted file. Run: ./bench/party_profile_bench
// - the recomputation a change runs: the live lists filtered for the customer, the
//   ledger lines made, sorted and balanced, the figures, the three tab models reset, and
//   the first screenful of ledger rows formatted as the view reads them (goal: 16 ms);
// - from a payment written to the page showing it: the write, the worker re-reading the
//   payments, the delivery and the same recomputation.
#include "core/database/database_provider.h"
#include "core/database/statement.h"
#include "features/accounting/providers/party_profile_controller.h"
#include "main.h"
#include "bench_database.h"
#include "bench_main.h"
#include "bench_wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;
using namespace brovan;

namespace {

// Used for both invoices and payments, so the file starts with 5,000 of each. The draft and
// pending rows come out of this number: every 17th invoice is a draft (295, leaving 4,705) and
// every 13th payment is pending (385, leaving 4,615 confirmed).
constexpr int kDocuments = 5000;

// The task is taken by value and moved on, so the wait owns it until it ends. The wait turns the
// Qt event loop, so deliveries to a live page can land while it lasts.
template <class T> T waitProfile(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The members go in reverse order after the destructor's body, so the database is reset before the
// temporary directory that holds its file is removed.
struct ProfileEnv {
    QTemporaryDir dir;
    AppDatabase* db = nullptr;
    qint64 customer = 0;
    QVariantMap row;
    ProfileEnv()
    {
        bench::prepareBenchPlatform(dir.path());
        auto owned = bench::openFreshDatabase(int(QCoreApplication::applicationPid()));
        // The plain pointer has to be taken before the move, which leaves `owned` empty. From then
        // on this struct only borrows the database.
        db = owned.get();
        setDatabaseForTests(std::move(owned));
        customer = waitProfile(db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO customers (name, contact_type, opening_balance, phone) VALUES ('করিম স্টোর', 'customer', 2500, '01711000000')"_s);
            // Read before the loop, as each insert that follows changes the last row id.
            const qint64 id = c.lastInsertRowId();
            const QDateTime start(QDate(2023, 7, 1), QTime(10, 0));
            for (int i = 0; i < kDocuments; ++i) {
                const bool foreign = i % 10 == 0;
                // Invoice i falls i hours after the start and its payment half an hour later, so
                // the two kinds alternate in date order. Invoice 30, for example, is 1,030 USD at
                // 118.5 with 400 paid, has no server id as 30 is even, and is not a draft.
                c.execute(u"INSERT INTO invoices (remote_id, invoice_number, customer_id, sub_total, grand_total, paid_amount, "
                          u"status, currency, exchange_rate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                    {i % 2 ? QVariant(u"srv-inv-"_s + QString::number(i)) : QVariant(), u"INV-"_s + QString::number(i), id,
                        1000 + i, 1000 + i, i % 3 ? 0.0 : 400.0, i % 17 ? u"unpaid"_s : u"draft"_s,
                        foreign ? QVariant(u"USD"_s) : QVariant(), foreign ? QVariant(118.5) : QVariant(),
                        start.addSecs(qint64(i) * 3600).toSecsSinceEpoch()});
                c.execute(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
                          u"VALUES (?, ?, ?, ?, 'cash', ?)"_s,
                    {u"RCV-"_s + QString::number(i), id, start.addSecs(qint64(i) * 3600 + 1800).toSecsSinceEpoch(), 350.0,
                        i % 13 ? u"confirmed"_s : u"pending"_s});
            }
            return id;
        }));
        const auto rows = waitProfile(db->select(db->customers(), u"WHERE id = ?"_s, {customer}));
        row = rows.at(0).toJson().toVariantMap();
    }
    ~ProfileEnv() { resetDatabaseForTests(); }
};

// Built on the first call and shared by both benchmarks, so payments written by one stay in the
// file for whatever runs after it.
ProfileEnv& profileEnv()
{
    static ProfileEnv env;
    return env;
}

// The baseline: the customer's invoices and payments read raw in date order and the
// running balance added up, as a hand-written statement of account would.
double rawLedger(DbConnection& c, qint64 customer, const QString& invoices = u"invoices"_s,
    const QString& payments = u"customer_payments"_s)
{
    // Table names cannot be bound as values, so they are joined into the text; the callers here
    // pass fixed names. Column 4 breaks ties, putting an invoice before a payment of the same
    // second. An invoice without a rate counts at 1.
    Statement st = c.prepare(u"SELECT created_at, grand_total * COALESCE(exchange_rate, 1), paid_amount, 1 FROM "_s + invoices
        + u" WHERE customer_id = ?1 AND status <> 'draft' UNION ALL SELECT date, 0, amount, 2 FROM "_s + payments
        + u" WHERE customer_id = ?1 AND status = 'confirmed' ORDER BY 1, 4"_s);
    // One bind serves both halves of the union, as both use ?1.
    st.bind(1, customer);
    double balance = 0;
    while (st.step())
        balance += st.value(1).toDouble() - st.value(2).toDouble();
    return balance;
}

// Waits for both lists, since payments alone could be there before the invoices. The count is a
// minimum, so extra rows do not hold it up.
void settle(PartyProfileController& ctl, int payments)
{
    bench::turnUntil([&] { return ctl.payments()->rowCount() >= payments && ctl.documents()->rowCount() != 0; });
}

void BM_CustomerPageRecompute(benchmark::State& state)
{
    ProfileEnv& env = profileEnv();
    PartyProfileController ctl;
    ctl.setKind(u"customer"_s);
    ctl.setContact(env.row);
    ctl.start();
    settle(ctl, 1);
    bench::inTurns(state, "customer page recomputed, 5,000 invoices and payments",
        "the same entries read raw with a running balance", 2.0,
        [&] {
            // Called directly on lists already delivered, so no write or wait for a delivery is
            // timed here. The role loop relies on the roles from incoming to balance having
            // consecutive values.
            ctl.rebuild();
            for (int i = 0; i < 20; ++i)
                for (int role = ProfileLedgerModel::IncomingRole; role <= ProfileLedgerModel::BalanceRole; ++role)
                    benchmark::DoNotOptimize(ctl.ledger()->data(ctl.ledger()->index(i), role));
        },
        [&] { benchmark::DoNotOptimize(waitProfile(env.db->run([id = env.customer](DbConnection& c) { return rawLedger(c, id); }))); });
    state.counters["invoices"] = ctl.documents()->rowCount();
    state.counters["payments"] = ctl.payments()->rowCount();
    state.counters["entries"] = ctl.ledger()->rowCount();
}
BENCHMARK(BM_CustomerPageRecompute)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_CustomerPageAfterPayment(benchmark::State& state)
{
    ProfileEnv& env = profileEnv();
    PartyProfileController ctl;
    ctl.setKind(u"customer"_s);
    ctl.setContact(env.row);
    ctl.start();
    settle(ctl, 1);
    waitProfile(env.db->run([](DbConnection& c) {
        c.execute(u"CREATE TABLE IF NOT EXISTS bench_invoices AS SELECT * FROM invoices"_s);
        c.execute(u"CREATE TABLE IF NOT EXISTS bench_payments AS SELECT * FROM customer_payments"_s);
        return 0;
    }));
    std::vector<double> ms, rawMs;
    int serial = 0;
    for (auto _ : state) {
        // Counted before the write: the delivery may land while the insert is waited for, and a
        // later count would then leave settle waiting for one row too many. With 5,000 rows shown,
        // it waits for 5,001.
        const int before = ctl.payments()->rowCount();
        QElapsedTimer t;
        t.start();
        waitProfile(env.db->run([id = env.customer, n = ++serial](DbConnection& c) {
            c.execute(u"INSERT INTO customer_payments (payment_no, customer_id, date, amount, payment_method, status) "
                      u"VALUES (?, ?, ?, 100, 'bkash', 'confirmed')"_s,
                {u"NEW-"_s + QString::number(n), id, QDateTime::currentDateTime().toSecsSinceEpoch()});
            return 0;
        }));
        settle(ctl, before + 1);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        // The baseline: the same insert, then the entries read raw, in unwatched copies
        // of the rows so the page's own re-read does not queue in front of it.
        t.restart();
        benchmark::DoNotOptimize(waitProfile(env.db->run([id = env.customer, n = serial](DbConnection& c) {
            c.execute(u"INSERT INTO bench_payments (payment_no, customer_id, date, amount, payment_method, status) "
                      u"VALUES (?, ?, ?, 100, 'bkash', 'confirmed')"_s,
                {u"RAW-"_s + QString::number(n), id, QDateTime::currentDateTime().toSecsSinceEpoch()});
            return rawLedger(c, id, u"bench_invoices"_s, u"bench_payments"_s);
        })));
        rawMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    state.counters["p95_ms"] = bench::p95Of(ms);
    bench::checkRatio(state, "customer page after a payment", bench::medianOf(ms), "a raw insert and the entries read raw",
        bench::medianOf(rawMs), 2.0);
}
// The fixed count gives 40 samples for the median and the p95, and adds 40 payments to the shared
// file.
BENCHMARK(BM_CustomerPageAfterPayment)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    brovan::prepareProcess();
    return brovan::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
