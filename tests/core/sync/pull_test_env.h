#pragma once

// Shared by the pull tests: the sync test environment plus helpers that run a pull,
// read the pull's state and count rows.

#include "core/sync/pull/change_log_sync.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/apply/parked_change_store.h"
#include "core/sync/status/sync_client_state_dao.h"
#include "sync_test_env.h"

namespace brovan::test {

class PullTest : public SyncTest {
protected:
    SyncResult pull() { return wait(service->pullFromServer()); }
    ChangeLogSync::Outcome changeLog()
    {
        ChangeLogSync sync(*db, ApiClient::instance(), changeApplierRegistry(*service));
        return wait(sync.run());
    }
    qint64 count(const QString& sql, const QVariantList& args = {}) { return scalar(sql, args).toLongLong(); }
    qint64 rowsOf(const QString& table) { return count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    std::optional<QString> state(const QString& key)
    {
        return wait(db->run([key](DbConnection& c) { return SyncClientStateDao::get(c, key); }));
    }
    qint64 cursor() { return wait(db->run([](DbConnection& c) { return SyncClientStateDao::cursor(c); })); }
    // Marks the database seeded at the given cursor, so a pull goes straight to pages.
    void seeded(qint64 at = 0)
    {
        wait(db->run([at](DbConnection& c) {
            SyncClientStateDao::setCursor(c, at);
            SyncClientStateDao::markSeeded(c);
        }));
    }
    std::vector<SqlRow> parked() { return wait(db->query(QStringLiteral("SELECT * FROM parked_changes ORDER BY id"))); }
    static QJsonObject product(const QString& name, double stock = 5)
    {
        return {{QStringLiteral("name"), name}, {QStringLiteral("sale_price"), QStringLiteral("10.5")}, {QStringLiteral("current_stock"), stock}};
    }
};

// The same with the program's sync controller over the test's service, for the tests
// that read what the status shows (stuck rows and their counts).
class PullControllerTest : public PullTest {
protected:
    void TearDown() override
    {
        controller.reset();
        PullTest::TearDown();
    }
    void makeController()
    {
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
    }
    std::unique_ptr<SyncController> controller;
};

} // namespace brovan::test
