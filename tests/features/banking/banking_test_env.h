/*
 * A googletest fixture that hands the base fixture's database to the process-wide provider and
 * keeps a plain pointer to it for its helpers. The sync service is built on that same database, so
 * rows written through the banking service or raw SQL are what a push or pull works on. Helpers
 * wait for each asynchronous call and return plain values, so a test reads top to bottom.
 */
#pragma once

// Shared by the banking tests: a real encrypted database file installed as the
// process-wide one (the screens' controllers reach it through the provider), the
// loopback stand-in, the banking sync wiring, and helpers to push, pull and read rows.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "features/banking/data/banking_sync_wiring.h"
#include "features/banking/providers/banking_provider.h"

#include <QJsonArray>

namespace brovan::test {

class BankingTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        installBankingSyncWiring();
        // Must come before the move below, which leaves db null; the same goes for the raw
        // pointer.
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    }
    void TearDown() override
    {
        // The service was built on the database, so it goes before the database is reset.
        service.reset();
        spinFor(10);
        resetDatabaseForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        PullTest::TearDown();
    }
    // The signed-in user may do only these.
    void grantOnly(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
            {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        // A fatal assertion leaves only this helper, not the calling test; it keeps the empty
        // optional from being dereferenced.
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    BankingService banking() { return BankingService(BankingRepository(*database)); }
    qint64 openAccount(double opening = 5000, std::optional<QString> branch = std::nullopt,
        std::optional<QDateTime> date = std::nullopt)
    {
        // The temporary service lives until the full expression ends, so it outlasts the wait.
        return wait(banking().createBankAccount(QStringLiteral("Current"), QStringLiteral("Sonali Bank"), branch,
            QStringLiteral("0112-01"), QStringLiteral("current"), opening, date));
    }
    // Credit comes before debit: enter(id, 200, 0) records a credit of 200. An omitted time is
    // read from the system clock at each call.
    qint64 enter(qint64 account, double credit, double debit, QDateTime when = QDateTime::currentDateTime(),
        QString description = QStringLiteral("Deposit"))
    {
        return wait(banking().addBankTransaction(account, when, description, std::nullopt, credit, debit));
    }
    BankAccount account(qint64 id)
    {
        return wait(database->selectOne(BankAccountsTable(), QStringLiteral("WHERE id = ?"), {id}));
    }
    BankTransaction movement(qint64 id)
    {
        return wait(database->selectOne(BankTransactionsTable(), QStringLiteral("WHERE id = ?"), {id}));
    }
    // Oldest first and unfiltered, so entries already sent are included.
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    // Text that is not a JSON object gives an empty object, not a failure.
    static QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    SyncResult pullAll() { return wait(service->pullFromServer()); }

    AppDatabase* database = nullptr;
};

} // namespace brovan::test
