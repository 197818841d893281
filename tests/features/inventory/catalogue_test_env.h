#pragma once

// Shared by the catalogue's controller tests: the sync fixture's real database file
// and loopback server, with the database installed as the process-wide one (the
// controllers reach it through the provider) and a session profile that can withhold
// permissions.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/sync_test_env.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/catalogue_providers.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>

namespace brovan::test {

// The server's answer envelope around a value.
inline QJsonObject wrap(const QJsonValue& v)
{
    return QJsonObject{{QStringLiteral("data"), v}};
}

class CatalogueTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        CatalogueProviders::resetForTests();
        RemoteValue::setRetryBaseForTests(5);
    }
    void TearDown() override
    {
        service.reset();
        spinFor(10);
        CatalogueProviders::resetForTests();
        resetDatabaseForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        SyncTest::TearDown();
    }
    // The signed-in user may do only these.
    void grantOnly(const QStringList& permissions)
    {
        const auto profile = SessionProfile::fromAuthBody(QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}}},
            {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
        ASSERT_TRUE(profile.has_value());
        wait(SessionProfileStore::save(*profile));
    }
    ProductRepository repo() { return ProductRepository(*database); }
    // The fixture's own database now lives in the provider.
    qint64 exec(const QString& sql, const QVariantList& args = {})
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(sql, args);
            return c.lastInsertRowId();
        }));
    }
    qint64 product(const QString& name, std::optional<QString> remoteId = std::nullopt, double stock = 0)
    {
        ProductsCompanion r = ProductsCompanion::insert(name);
        r.remoteId = remoteId;
        r.currentStock = stock;
        r.isSynced = remoteId.has_value();
        return wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    }
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    QVariant value(const QString& sql, const QVariantList& args = {}) { return wait(database->scalar(sql, args)); }
    QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    // Holds the database worker until `release` is set, so a write asked for meanwhile
    // cannot answer yet (await the task after setting it).
    auto holdWorker(std::atomic<bool>& release)
    {
        return database->run([&release](DbConnection&) {
            while (!release)
                QThread::msleep(2);
            return 0;
        });
    }

    AppDatabase* database = nullptr;
};

} // namespace brovan::test
