// The kill test: a child process (this test program again, running only
// KillChild.WritesAndPushesUntilKilled) writes products with their outbox rows, edits and
// deletes some, and pushes, in a loop, against the stand-in of this process; it is killed
// with SIGKILL at a random moment, BROVAN_KILL_ROUNDS (200) times over two devices that
// run side by side, each with its own server. After each kill the
// file opens as it is (not moved aside as unreadable) and passes PRAGMA integrity_check,
// every product has its unsent CREATE or its server id, no unsent outbox row lacks its
// product (unless the product's DELETE follows it), and every product committed before
// the kill is still here, on the server, or deleted through the outbox. After the last
// kill a push settles everything, and server and device agree.

#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_service.h"
#include "support/kill_rounds.h"
#include "sync_test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace kill_test {

// A raw key: the file is encrypted as always, without the key derivation's cost at
// every one of the four hundred openings.
const QString kKillKey = u"x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'"_s;

std::unique_ptr<AppDatabase> openKillDatabase(const QString& dir)
{
    const QString path = QDir(dir).filePath(u"device.sqlite"_s);
    return std::make_unique<AppDatabase>([path, dir]() -> QCoro::Task<DbOpenPlan> {
        co_return DbOpenPlan{path, kKillKey, dir};
    });
}

// The child's side. Skipped unless started by the kill test.
TEST(KillChild, WritesAndPushesUntilKilled)
{
    const QString dir = qEnvironmentVariable("BROVAN_KILL_CHILD");
    if (dir.isEmpty())
        GTEST_SKIP() << "runs only as the kill test's child process";
    TestPlatform platform;
    ApiConfig::setServerUrl(qEnvironmentVariable("BROVAN_KILL_URL"));
    ApiClient::resetForTests();
    TokenStore::resetForTests();
    wait(TokenStore::save(u"acc-1"_s, u"a@b.co"_s, u"Rahim"_s, u"ref-1"_s, u"shop"_s));
    auto db = openKillDatabase(dir);
    SyncService service(*db, ApiClient::instance());
    std::mt19937 rng(qEnvironmentVariableIntValue("BROVAN_KILL_SEED"));
    const QString prefix = u"K"_s + qEnvironmentVariable("BROVAN_KILL_ROUND") + u'-';
    bool told = false;
    for (int i = 0;; ++i) {
        const int op = std::uniform_int_distribution<int>(0, 9)(rng);
        wait(db->transaction([&](DbConnection& c) {
            const auto some = c.query(u"SELECT id, remote_id, name FROM products ORDER BY random() LIMIT 1"_s);
            if (op < 6 || some.empty()) {
                const QString name = prefix + QString::number(i);
                c.execute(u"INSERT INTO products (name) VALUES (?)"_s, {name});
                SyncHelpers::enqueueCreate(c, u"Product"_s, c.lastInsertRowId(), {{u"name"_s, name}});
            } else if (op < 9) {
                const qint64 id = some[0].value(u"id"_s).toLongLong();
                const QString name = some[0].value(u"name"_s).toString() + u"'"_s;
                c.execute(u"UPDATE products SET name = ? WHERE id = ?"_s, {name, id});
                SyncHelpers::enqueueUpdate(c, u"Product"_s, id, {{u"name"_s, name}});
            } else {
                const qint64 id = some[0].value(u"id"_s).toLongLong();
                c.execute(u"DELETE FROM products WHERE id = ?"_s, {id});
                SyncHelpers::enqueueDelete(
                    c, u"Product"_s, id, {{u"remoteId"_s, QJsonValue::fromVariant(some[0].value(u"remote_id"_s))}});
            }
        }));
        if (!told) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
            told = true;
        }
        if (i % 2 == 1)
            wait(service.processPendingQueue());
    }
}

class KillTest : public SyncTest {
protected:
    // The checks after each kill; empty when they hold. `seen` holds the products (local id,
    // server id) that the previous check found committed: each must still be here, be on the
    // server, or have been deleted through the outbox (a DELETE row, or an unsent CREATE
    // withdrawn with its record), never simply vanish.
    std::string integrityProblems(const QString& dir, std::map<qint64, QString>& seen, SyncStandIn& standIn)
    {
        auto check = openKillDatabase(dir);
        // The database opener moves a file it cannot read aside and starts afresh: a file
        // the kill corrupted would then pass every check below on an empty database.
        const QStringList aside = QDir(dir).entryList({u"device.sqlite.unreadable-*"_s}, QDir::Files);
        if (!aside.isEmpty())
            return "the killed file could not be opened and was moved aside: " + aside.join(u' ').toStdString();
        const QString integrity = wait(check->scalar(u"PRAGMA integrity_check"_s)).toString();
        if (integrity != u"ok"_s)
            return "integrity_check: " + integrity.toStdString();
        const qint64 unqueued = wait(check->scalar(
            u"SELECT count(*) FROM products p WHERE (p.remote_id IS NULL OR p.remote_id = '') AND NOT EXISTS "
            u"(SELECT 1 FROM sync_queues q WHERE q.entity_type = 'Product' AND q.local_id = p.id AND q.is_synced = 0 "
            u"AND q.operation = 'CREATE')"_s)).toLongLong();
        if (unqueued > 0)
            return std::to_string(unqueued) + " products have neither a server id nor an unsent CREATE";
        const auto orphans = wait(check->query(
            u"SELECT q.id, q.operation, q.status, q.retry_count, q.local_id, q.last_error FROM sync_queues q "
            u"WHERE q.is_synced = 0 AND q.operation <> 'DELETE' AND NOT EXISTS "
            u"(SELECT 1 FROM products p WHERE p.id = q.local_id) AND NOT EXISTS (SELECT 1 FROM sync_queues d WHERE "
            u"d.is_synced = 0 AND d.operation = 'DELETE' AND d.entity_type = q.entity_type AND d.local_id = q.local_id)"_s));
        if (!orphans.empty()) {
            std::string out = std::to_string(orphans.size()) + " unsent rows lack their product:";
            for (const SqlRow& r : orphans)
                out += " [" + r.value(u"operation"_s).toString().toStdString() + " #"
                    + r.value(u"local_id"_s).toString().toStdString() + " " + r.value(u"status"_s).toString().toStdString()
                    + " " + r.value(u"retry_count"_s).toString().toStdString() + " "
                    + r.value(u"last_error"_s).toString().toStdString() + "]";
            return out;
        }
        std::set<std::string> onServer;
        for (const auto& rec : standIn.records("/inventory/products"))
            onServer.insert(rec.id);
        for (const auto& [id, remoteId] : seen) {
            if (wait(check->scalar(u"SELECT EXISTS(SELECT 1 FROM products WHERE id = ?)"_s, {id})).toBool())
                continue;
            if (!remoteId.isEmpty() && onServer.count(remoteId.toStdString()))
                continue;
            if (wait(check->scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = 'Product' "
                                   u"AND local_id = ? AND operation = 'DELETE')"_s,
                    {id})).toBool())
                continue;
            if (remoteId.isEmpty()
                && !wait(check->scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = 'Product' "
                                       u"AND local_id = ?)"_s,
                        {id})).toBool())
                continue;
            return "product #" + std::to_string(id) + " (" + remoteId.toStdString()
                + ") committed before the kill is gone without a DELETE";
        }
        seen.clear();
        for (const SqlRow& r : wait(check->query(u"SELECT id, remote_id FROM products"_s)))
            seen.emplace(r.value(u"id"_s).toLongLong(), r.value(u"remote_id"_s).toString());
        return {};
    }
};

// One device file and its own server: two of them run side by side, so the two hundred
// start-ups of the child (mostly the dynamic loader) take half the time on two cores.
struct KillLane {
    QString dir;
    TestServer* server = nullptr;
    SyncStandIn* standIn = nullptr;
    std::map<qint64, QString> seen;
};

TEST_F(KillTest, RandomKillsLeaveNothingHalfWrittenAndTheLastPushSettlesAll)
{
    bool ok = false;
    int kills = qEnvironmentVariableIntValue("BROVAN_KILL_ROUNDS", &ok);
    if (!ok)
        kills = 200;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("kill test seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TestServer secondServer;
    SyncStandIn secondStandIn{secondServer};
    KillLane lanes[2] = {{QDir(platform->root()).filePath(u"killed-a"_s), &server, &standIn},
        {QDir(platform->root()).filePath(u"killed-b"_s), &secondServer, &secondStandIn}};
    for (KillLane& lane : lanes)
        QDir().mkpath(lane.dir);

    int killedWhileRunning = 0;
    QElapsedTimer clock;
    qint64 startingMs = 0, checkingMs = 0;
    for (int round = 0; round * 2 < kills; ++round) {
        std::vector<QProcessEnvironment> envs;
        for (const KillLane& lane : lanes) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"BROVAN_KILL_CHILD"_s, lane.dir);
            env.insert(u"BROVAN_KILL_URL"_s, lane.server->baseUrl());
            env.insert(u"BROVAN_KILL_SEED"_s, QString::number(rng()));
            env.insert(u"BROVAN_KILL_ROUND"_s, QString::number(round));
            envs.push_back(env);
        }
        // Each child is killed at its own random moment of its loop.
        const KillRoundOutcome killed = killRound(u"KillChild.WritesAndPushesUntilKilled"_s, envs, rng);
        ASSERT_EQ(killed.error, std::string()) << "round " << round;
        startingMs += killed.startMs;
        killedWhileRunning += killed.killedWhileRunning;
        clock.start();
        for (KillLane& lane : lanes) {
            const std::string problems = integrityProblems(lane.dir, lane.seen, *lane.standIn);
            ASSERT_TRUE(problems.empty()) << "after kill " << round << " of " << lane.dir.toStdString() << ": " << problems;
        }
        checkingMs += clock.elapsed();
    }
    const int rounds = (kills + 1) / 2;
    RecordProperty("startMsPerRound", int(startingMs / rounds));
    RecordProperty("checkMsPerRound", int(checkingMs / rounds));
    EXPECT_EQ(killedWhileRunning, rounds * 2);

    // The last push, without a kill, settles every row, and server and device agree.
    for (KillLane& lane : lanes) {
        SCOPED_TRACE(lane.dir.toStdString());
        ApiConfig::setServerUrl(lane.server->baseUrl());
        ApiClient::resetForTests();
        auto device = openKillDatabase(lane.dir);
        SyncService settle(*device, ApiClient::instance());
        for (int i = 0; i < 3 && wait(settle.pendingCount()) > 0; ++i)
            wait(settle.processPendingQueue());
        for (const SqlRow& r : wait(device->query(u"SELECT * FROM sync_queues WHERE is_synced = 0"_s)))
            ADD_FAILURE() << "still queued: " << r.value(u"operation"_s).toString().toStdString() << " #"
                          << r.value(u"local_id"_s).toString().toStdString() << " "
                          << r.value(u"status"_s).toString().toStdString() << " "
                          << r.value(u"payload"_s).toString().toStdString() << " "
                          << r.value(u"last_error"_s).toString().toStdString();
        std::map<std::string, QString> onDevice;
        for (const SqlRow& r : wait(device->query(u"SELECT remote_id, name FROM products"_s))) {
            ASSERT_FALSE(r.value(u"remote_id"_s).toString().isEmpty()) << r.value(u"name"_s).toString().toStdString();
            EXPECT_TRUE(
                onDevice.emplace(r.value(u"remote_id"_s).toString().toStdString(), r.value(u"name"_s).toString()).second);
        }
        std::map<std::string, QString> onServer;
        for (const auto& rec : lane.standIn->records("/inventory/products"))
            onServer.emplace(rec.id, rec.body.value(u"name"_s).toString());
        EXPECT_EQ(onDevice, onServer);
        EXPECT_FALSE(onServer.empty());
    }
}

} // namespace kill_test
} // namespace brovan::test
