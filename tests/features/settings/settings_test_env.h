#pragma once

// Shared by the settings tests: a real encrypted database file installed as the
// process-wide one, the loopback stand-in holding the tenant document, a signed-in
// session whose rights a test chooses, and helpers for the outbox and the requests.
#include "core/access/access_control_provider.h"
#include "core/access/session_profile.h"
#include "core/access/session_profile_store.h"
#include "core/database/database_provider.h"
#include "core/sync/pull_test_env.h"
#include "core/sync/sync_provider.h"
#include "core/ui/remote_value.h"
#include "features/settings/data/settings_repository.h"
#include "features/settings/providers/tenant_settings_provider.h"

#include <QJsonArray>

namespace brovan::test {

class SettingsTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        RemoteValue::setRetryBaseForTests(5);
        dropTenantDocuments();
        database = db.get();
        setDatabaseForTests(std::move(db));
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        grantOnly({QStringLiteral("settings.view"), QStringLiteral("settings.manage")});
    }
    void TearDown() override
    {
        service.reset();
        spinFor(20);
        dropTenantDocuments();
        resetSyncForTests();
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
    SettingsRepository repository() { return SettingsRepository(*database); }
    AppSetting row() { return wait(database->selectOne(AppSettingsTable(), QStringLiteral("WHERE id = 1"))); }
    std::vector<SyncQueue> queue() { return wait(database->select(database->syncQueues(), QStringLiteral("ORDER BY id"))); }
    void run(const QString& sql, const QVariantList& args = {})
    {
        wait(database->run([=](DbConnection& c) { c.execute(sql, args); }));
    }
    static QJsonObject payloadOf(const SyncQueue& r) { return QJsonDocument::fromJson(r.payload.toUtf8()).object(); }
    // The parsed bodies of the requests of that method to that path (below "/api").
    std::vector<QJsonObject> bodies(const std::string& method, const std::string& path)
    {
        std::vector<QJsonObject> out;
        for (const RecordedRequest& r : server.requestsTo(method, "/api" + path))
            out.push_back(r.json().object());
        return out;
    }
    int gets() { return server.count("GET", "/api/settings"); }
    // Drops the held documents and lets them go at once. A dropped document is deleted
    // later, and a test's spinning never gets to that: meanwhile its read still on its
    // way, asked again when the database's end ends the session, went to the next test's
    // server and was counted there.
    static void dropTenantDocuments()
    {
        resetTenantSettingsForTests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    AppDatabase* database = nullptr;
};

} // namespace brovan::test
