#pragma once

// Shared by the dashboard tests: a real encrypted database file installed as the
// process-wide one, the loopback stand-in, and helpers that write rows by plain SQL.
#include "core/database/database_provider.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_test_env.h"

namespace brovan::test {

class DashboardTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        service.reset();
        // The process-wide sync objects hold the state of an earlier test's runs (a
        // last sync, a message): this test starts from none, as a fresh program does.
        resetSyncForTests();
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    void TearDown() override
    {
        spinFor(10);
        resetDatabaseForTests();
        SyncTest::TearDown();
    }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    qint64 insert(const QString& sql, const QVariantList& args = {})
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(sql, args);
            return c.lastInsertRowId();
        }));
    }
    qint64 contact(const QString& name, const QString& type = QStringLiteral("customer"), double opening = 0,
        const QVariant& phone = {})
    {
        return insert(QStringLiteral("INSERT INTO customers (name, contact_type, opening_balance, phone) VALUES (?, ?, ?, ?)"),
            {name, type, opening, phone});
    }
    qint64 invoice(const QVariant& customer, double total, qint64 at, const QString& status = QStringLiteral("Pending"),
        double paid = 0, const QVariant& remoteId = {}, const QVariant& currency = {}, const QVariant& rate = {},
        const QString& number = QStringLiteral("INV-1"))
    {
        return insert(QStringLiteral("INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount,"
                                     " status, remote_id, currency, exchange_rate, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, customer, total, total, paid, status, remoteId, currency, rate, at});
    }
    AppDatabase* database = nullptr;
};

} // namespace brovan::test
