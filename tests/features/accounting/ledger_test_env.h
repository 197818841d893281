#pragma once

// Shared by the expense and recurring-bill tests: the catalogue fixture's real database
// file (installed as the process-wide one), the loopback stand-in server, and the
// accounting area's push hooks installed as start-up installs them.
#include "core/database/generated/ledger.g.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/accounting/data/expense_sync.h"
#include "features/inventory/catalogue_test_env.h"

namespace brovan::test {

class LedgerTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        SyncFeatureWiring wiring;
        addAccountingSyncHooks(wiring);
        SyncFeatureWiring::replace(wiring);
        // A service keeps the hooks it found when it was made.
        service = std::make_unique<SyncService>(*database, ApiClient::instance());
        standIn.takeServerLists();
    }
    void TearDown() override
    {
        // A save asks for a sync run; it ends before the database goes.
        spinUntil([] { return !syncControllerProvider().isSyncing(); });
        resetSyncForTests();
        CatalogueTest::TearDown();
    }
    // The account of that code (a seeded one taken over), with that server id or none.
    Account account(const QString& code, const QString& name, const QString& type, std::optional<QString> remoteId)
    {
        const QVariant rid = remoteId ? QVariant(*remoteId) : QVariant();
        return wait(database->run([=](DbConnection& c) {
            c.execute(QStringLiteral("UPDATE accounts SET name = ?, account_type = ?, remote_id = ?, is_active = 1 WHERE code = ?"),
                {name, type, rid, code});
            c.execute(QStringLiteral("INSERT INTO accounts (code, name, account_type, is_active, remote_id) SELECT ?, ?, ?, 1, ? "
                                     "WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE code = ?)"),
                {code, name, type, rid, code});
            return c.selectOne(AccountsTable(), QStringLiteral("WHERE code = ?"), {code});
        }));
    }
    SyncResult pushAll() { return wait(service->processPendingQueue(false)); }
    std::vector<SyncQueue> unsent()
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("WHERE is_synced = 0 ORDER BY id")));
    }
};

} // namespace brovan::test
