#pragma once

// Shared by the expense and recurring-bill tests: the catalogue fixture's real database
// file (installed as the process-wide one), the loopback stand-in server, and the
// accounting area's push hooks installed as start-up installs them.
#include "core/database/generated/ledger.g.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/ui/form_controller.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/accounting/data/expense_sync.h"
#include "features/inventory/catalogue_test_env.h"
#include "support/picked_row_cases.h"

#include <QSignalSpy>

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
    // Another company's file (a switch, a reset) lets a form's chosen local ids go, told by
    // `choiceChanged`: a press then saves nothing and says the choice is missing (`refusal`).
    template <class Form>
    void expectAnotherFileEmptiesTheChoice(Form& form, const QString& refusal)
    {
        QSignalSpy choice(&form, &Form::choiceChanged);
        DbEpoch::advance();
        EXPECT_EQ(choice.size(), 1);
        QSignalSpy notice(&form, &FormController::notice);
        EXPECT_FALSE(wait(form.saveAsync()));
        ASSERT_EQ(notice.size(), 1);
        EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(refusal));
    }
    // A list's delete dialog over rows `a` and `b` of `table`: `pick` opens it on a row,
    // `confirm` is its delete button. Confirmed after the file was put away, again without
    // a dialog, or for another row than the one it opened on, nothing goes; only `b`,
    // picked and confirmed in the open file, is deleted.
    template <class Pick, class Confirm>
    void expectOnlyThePickedRowDeleted(const QString& table, qint64 a, qint64 b, Pick pick, Confirm confirm)
    {
        const auto stored = [&](qint64 id) {
            return value(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(table), {id}).toInt();
        };
        expectOnlyThePickedRowActedOn(pick, confirm, stored, b, a);
    }
    std::vector<SyncQueue> unsent()
    {
        return wait(database->select(database->syncQueues(), QStringLiteral("WHERE is_synced = 0 ORDER BY id")));
    }
};

} // namespace brovan::test
