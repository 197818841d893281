// The crash test of local sales: a child process (this test program again, running only
// InvoiceKillChild.RecordsSalesUntilKilled) records invoices of one to four tracked
// lines in a loop and is killed with SIGKILL at a random moment, BROVAN_KILL_ROUNDS
// (200) times over two device files side by side. After every kill the file opens as
// it is and passes PRAGMA integrity_check, every invoice has all its lines, a stock
// movement per line and its outbox row, no outbox row lacks its invoice, and no invoice
// committed before the kill has gone.
#include "core/sync/sync_test_env.h"
#include "features/sales/data/invoice_repository.h"
#include "support/kill_rounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace invoice_kill_test {

// A raw key: encrypted as always, without the key derivation at each of 400 openings.
const QString kKey = u"x'6F1C0E4A2B9D3C7E5A1F0B2D4C6E8A0B1C3D5E7F9A2B4C6D8E0F1A3B5C7D9E1F'"_s;
constexpr int kProducts = 6;

std::unique_ptr<AppDatabase> openDevice(const QString& dir)
{
    const QString path = QDir(dir).filePath(u"sales.sqlite"_s);
    return std::make_unique<AppDatabase>([path, dir]() -> QCoro::Task<DbOpenPlan> { co_return DbOpenPlan{path, kKey, dir}; });
}

TEST(InvoiceKillChild, RecordsSalesUntilKilled)
{
    const QString dir = qEnvironmentVariable("BROVAN_SALES_KILL_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the crash test's child process";
    TestPlatform platform;
    auto db = openDevice(dir);
    std::mt19937 rng(qEnvironmentVariableIntValue("BROVAN_KILL_SEED"));
    const QString round = qEnvironmentVariable("BROVAN_KILL_ROUND");
    wait(db->transaction([](DbConnection& c) {
        if (c.scalar(u"SELECT count(*) FROM products"_s).toInt() > 0)
            return;
        for (int i = 1; i <= kProducts; ++i)
            c.execute(u"INSERT INTO products (name, track_inventory, current_stock, vat_rate) VALUES (?, 1, 0, 15)"_s,
                {u"Tracked "_s + QString::number(i)});
    }));
    InvoiceRepository repo(*db);
    bool told = false;
    for (int i = 0;; ++i) {
        if (i % 20 == 0) // fresh batches now and then (in date: an expired one is never sold), so the draws keep finding some
            wait(db->run([i](DbConnection& c) {
                for (int p = 1; p <= kProducts; ++p)
                    c.execute(u"INSERT INTO batches (product_id, batch_number, expiry_date, received_qty, current_qty) "
                              u"VALUES (?, ?, ?, 30, 30)"_s,
                        {p, u"R"_s + QString::number(i), QDateTime(QDate::currentDate().addDays(30 + i % 90), QTime(0, 0)).toSecsSinceEpoch()});
            }));
        const int lines = std::uniform_int_distribution<int>(1, 4)(rng);
        std::vector<InvoiceItemData> items;
        for (int l = 0; l < lines; ++l) {
            const qint64 product = std::uniform_int_distribution<int>(1, kProducts)(rng);
            items.push_back({product, u"Tracked"_s, double(l + 1), 10, 10.0 * (l + 1), 15});
        }
        // The number carries the line count, so the check can tell a half-written sale.
        const QString number = u"K"_s + round + u'-' + QString::number(i) + u"-L"_s + QString::number(lines);
        wait(repo.createInvoiceWithItems(InvoiceService::header(number, std::nullopt, 100, 0, 100), InvoiceService::lines(items)));
        if (!told) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            told = true;
        }
    }
}

class InvoiceKillTest : public SyncTest {
protected:
    // Empty when every check holds; `seen` is the invoice count found last time.
    std::string problems(const QString& dir, qint64& seen)
    {
        auto check = openDevice(dir);
        const QStringList aside = QDir(dir).entryList({u"sales.sqlite.unreadable-*"_s}, QDir::Files);
        if (!aside.isEmpty())
            return "the killed file was moved aside as unreadable";
        const QString integrity = wait(check->scalar(u"PRAGMA integrity_check"_s)).toString();
        if (integrity != u"ok"_s)
            return "integrity_check: " + integrity.toStdString();
        const auto bad = wait(check->query(
            u"SELECT i.invoice_number AS n, coalesce(l.c, 0) AS lines, coalesce(m.c, 0) AS moves, "
            u"coalesce(q.c, 0) AS queued FROM invoices i "
            u"LEFT JOIN (SELECT invoice_id, count(*) AS c FROM invoice_items GROUP BY invoice_id) l ON l.invoice_id = i.id "
            u"LEFT JOIN (SELECT reference_no, count(*) AS c FROM stock_movements WHERE reference_type = 'invoice' "
            u"GROUP BY reference_no) m ON m.reference_no = i.invoice_number "
            u"LEFT JOIN (SELECT local_id, count(*) AS c FROM sync_queues WHERE entity_type = 'Invoice' "
            u"AND operation = 'CREATE' GROUP BY local_id) q ON q.local_id = i.id"_s));
        for (const SqlRow& r : bad) {
            const QString n = r.value(u"n"_s).toString();
            const int want = n.section(u"-L"_s, -1).toInt();
            if (r.value(u"lines"_s).toInt() != want || r.value(u"moves"_s).toInt() != want
                || r.value(u"queued"_s).toInt() != 1)
                return "invoice " + n.toStdString() + " has " + r.value(u"lines"_s).toString().toStdString() + " lines, "
                    + r.value(u"moves"_s).toString().toStdString() + " movements, "
                    + r.value(u"queued"_s).toString().toStdString() + " outbox rows";
        }
        const qint64 orphans = wait(check->scalar(u"SELECT count(*) FROM sync_queues q WHERE q.entity_type = 'Invoice' "
                                                  u"AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = q.local_id)"_s))
                                   .toLongLong();
        if (orphans > 0)
            return std::to_string(orphans) + " outbox rows lack their invoice";
        const qint64 lonelyLines = wait(check->scalar(u"SELECT count(*) FROM invoice_items l WHERE NOT EXISTS "
                                                      u"(SELECT 1 FROM invoices i WHERE i.id = l.invoice_id)"_s))
                                       .toLongLong();
        if (lonelyLines > 0)
            return std::to_string(lonelyLines) + " lines lack their invoice";
        const qint64 count = qint64(bad.size());
        if (count < seen)
            return "invoices committed before the kill have gone";
        seen = count;
        return {};
    }
};

TEST_F(InvoiceKillTest, RandomKillsLeaveEverySaleWholeOrAbsent)
{
    bool ok = false;
    int kills = qEnvironmentVariableIntValue("BROVAN_KILL_ROUNDS", &ok);
    if (!ok)
        kills = 200;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("crash test seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const QString dirs[2] = {QDir(platform->root()).filePath(u"sales-a"_s), QDir(platform->root()).filePath(u"sales-b"_s)};
    qint64 seen[2] = {0, 0};
    for (const QString& dir : dirs)
        QDir().mkpath(dir);
    int killedWhileRunning = 0;
    for (int round = 0; round * 2 < kills; ++round) {
        std::vector<QProcessEnvironment> envs;
        for (const QString& dir : dirs) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"BROVAN_SALES_KILL_CHILD"_s, dir);
            env.insert(u"BROVAN_KILL_SEED"_s, QString::number(rng()));
            env.insert(u"BROVAN_KILL_ROUND"_s, QString::number(round));
            envs.push_back(env);
        }
        const KillRoundOutcome killed = killRound(u"InvoiceKillChild.RecordsSalesUntilKilled"_s, envs, rng);
        ASSERT_EQ(killed.error, std::string()) << "round " << round;
        killedWhileRunning += killed.killedWhileRunning;
        for (int l = 0; l < 2; ++l) {
            const std::string found = problems(dirs[l], seen[l]);
            ASSERT_TRUE(found.empty()) << "after kill " << round << " of " << dirs[l].toStdString() << ": " << found;
        }
    }
    EXPECT_EQ(killedWhileRunning, ((kills + 1) / 2) * 2);
    for (qint64 n : seen)
        EXPECT_GT(n, 0);
}

} // namespace invoice_kill_test
} // namespace brovan::test
