#pragma once

// Shared by the deliveries tests: a real encrypted database file installed as the
// process-wide one (the controllers reach it through the provider), the loopback
// stand-in, this area's sync wiring, and helpers to push, pull and read rows.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/deliveries/data/project_repository.h"

#include <QJsonArray>

namespace brovan::test {

class DeliveriesTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        installDeliveriesSyncWiring();
        service = std::make_unique<SyncService>(*db, ApiClient::instance());
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
    }
    void TearDown() override
    {
        // A form's save starts the program's sync: let it end before the file goes.
        spinUntil([] { return !syncControllerProvider().isSyncing(); }, 20000);
        resetSyncForTests();
        service.reset();
        spinFor(10);
        resetDatabaseForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        PullTest::TearDown();
    }
    void grantOnly(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
            {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    qint64 insertCustomer(const QString& name, const QVariant& phone = {}, const QVariant& remoteId = {},
        const QString& type = QStringLiteral("customer"))
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(QStringLiteral("INSERT INTO customers (name, phone, remote_id, contact_type) VALUES (?, ?, ?, ?)"),
                {name, phone, remoteId, type});
            return c.lastInsertRowId();
        }));
    }
    static QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    SyncResult pushAll() { return wait(service->pushEverything()); }
    SyncResult pullAll() { return wait(service->pullFromServer()); }

    AppDatabase* database = nullptr;
};

} // namespace brovan::test
