#pragma once

// Shared by the HR tests: a real encrypted database file installed as the process-wide
// one, the loopback stand-in, the HR sync wiring, and helpers to push, pull and read.
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "core/utils/business_day.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/data/hr_sync_wiring.h"

namespace brovan::test {

class HrTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        // The signed-in user's rights are the process's: an earlier test's grant is not
        // this one's.
        SessionProfileStore::resetForTests();
        installHrSyncWiring();
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    void TearDown() override
    {
        service.reset();
        // Answers still on their way (a refresh a screen started) land before the database
        // goes: the server has had no new request for 100 ms.
        size_t seen = server.requests().size();
        for (int waited = 0, quiet = 0; waited < 3000 && quiet < 10; waited += 10) {
            spinFor(10);
            const size_t now = server.requests().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        resetDatabaseForTests();
        PullTest::TearDown();
    }
    HrRepository repo() { return HrRepository(*database); }
    HrService hr() { return HrService(repo()); }
    qint64 hire(const QString& name, std::optional<qint64> department = std::nullopt)
    {
        NewEmployee e;
        e.fullName = name;
        e.employmentType = QStringLiteral("permanent");
        e.joinDate = QDateTime(QDate(2026, 1, 5), QTime(10, 0), BusinessDay::zone());
        e.basicSalary = 15000;
        e.departmentId = department;
        return wait(hr().createEmployee(e));
    }
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    std::vector<SyncQueue> unsent()
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("WHERE is_synced = 0 ORDER BY id")));
    }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    qint64 number(const QString& sql, const QVariantList& args = {}) { return value(sql, args).toLongLong(); }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    static QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    SyncResult pullAll() { return wait(service->pullFromServer()); }
    QString remoteOf(const QString& table, qint64 id)
    {
        return value(QStringLiteral("SELECT remote_id FROM ") + table + QStringLiteral(" WHERE id = ?"), {id}).toString();
    }

    AppDatabase* database = nullptr;
};

} // namespace brovan::test
