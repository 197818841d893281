#pragma once

// Shared by the samity tests: a real encrypted database file installed as the
// process-wide one, the loopback stand-in, the samity sync wiring, and helpers to push,
// pull and read; a second device on its own file for the tests that need one.
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "features/samity/data/samity_repository.h"
#include "features/samity/data/samity_sync.h"

namespace brovan::test {

class SamityTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        SamitySync::installSamitySyncWiring();
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        // Taken before the move below: the object keeps its address when ownership passes on, but
        // db can no longer be relied on to reach it.
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    void TearDown() override
    {
        // Each service was built on a database, so the services go first, and the event loop gets
        // a short turn before the databases follow.
        serviceB.reset();
        service.reset();
        spinFor(10);
        dbB.reset();
        resetDatabaseForTests();
        PullTest::TearDown();
    }
    void makeSecondDevice()
    {
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop-b")}; });
        dbB = std::make_unique<AppDatabase>();
        // Opened while the scope source still answers shop-b; the next line puts shop back for
        // whatever asks afterwards.
        wait(dbB->ensureOpen());
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop")}; });
        serviceB = std::make_unique<SyncService>(*dbB, ApiClient::instance());
    }
    SamityReferenceRepository reference() { return SamityReferenceRepository(*database); }
    SamityMemberRepository members() { return SamityMemberRepository(*database); }
    SamitySavingsRepository savings() { return SamitySavingsRepository(*database); }
    SamityLoanRepository loans() { return SamityLoanRepository(*database); }

    qint64 enrol(const QString& name, std::optional<QString> branch = std::nullopt, std::optional<QString> center = std::nullopt)
    {
        SamityMemberInput in;
        in.name = name;
        in.joinDate = QDateTime(QDate(2026, 1, 5), QTime(10, 0));
        in.mobile = QStringLiteral("01711000000");
        in.branchRemoteId = branch;
        in.centerRemoteId = center;
        return wait(members().createMember(in));
    }
    std::vector<SyncQueue> unsent()
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("WHERE is_synced = 0 ORDER BY id")));
    }
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    // An SQL NULL converts to 0, so this cannot tell a missing value from a stored zero; use
    // value() where that matters.
    qint64 number(const QString& sql, const QVariantList& args = {}) { return value(sql, args).toLongLong(); }
    double real(const QString& sql, const QVariantList& args = {}) { return value(sql, args).toDouble(); }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    // One change through the registry's applier, in a transaction of its own.
    void apply(const QString& table, const QString& op, const QString& id, const QJsonObject& row)
    {
        wait(database->transaction([=](DbConnection& c) {
            // at() throws for a table with no registered applier, where operator[] could not be
            // used on a const map.
            SamitySync::samityApplierRegistry().at(table)(c, op, id, row);
        }));
    }
    static QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    SyncResult pullAll() { return wait(service->pullFromServer()); }
    QString remoteOf(const QString& table, qint64 id)
    {
        // A table name cannot be a bound parameter, hence the concatenation; a row without a
        // remote_id gives an empty string.
        return value(QStringLiteral("SELECT remote_id FROM ") + table + QStringLiteral(" WHERE id = ?"), {id}).toString();
    }

    AppDatabase* database = nullptr;
    std::unique_ptr<AppDatabase> dbB;
    std::unique_ptr<SyncService> serviceB;
};

} // namespace brovan::test
