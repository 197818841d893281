// The reconciled flag, set through the server's toggle: one call when its first answer
// is the wanted state, two when it is not (the second answer taken), none for a
// movement without a server id, and a failure that leaves the local flag alone and is
// shown on the screen with the statement client's text.
#include "banking_test_env.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "features/banking/data/bank_import_api.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/banking_hub_controller.h"
#include "support/stand_in_faults.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_reconcile_test {

using test::SyncStandIn;
using test::wait;

class BankingReconcileTest : public test::BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s, u"banking.transaction.reconcile"_s});
        accountId = openAccount(1000);
        txn = enter(accountId, 500, 0);
        pushAll();
        sid = movement(txn).remoteId.value_or(QString()).toStdString();
        ASSERT_FALSE(sid.empty());
    }
    BankingRepository repo() { return BankingRepository(*database, &bankImportApiProvider()); }
    int toggles()
    {
        int n = 0;
        for (const auto& r : server.requests())
            if (r.method == "POST" && r.path == "/api/banking/transactions/" + sid + "/reconcile")
                ++n;
        return n;
    }
    // The server's own flag, as another device or the statement import left it.
    void serverFlag(bool reconciled)
    {
        QJsonObject body = standIn.record(sid)->body;
        body.insert(u"isReconciled"_s, reconciled);
        standIn.seedRecord("/banking/transactions", sid, body);
    }
    bool localFlag() { return movement(txn).isReconciled; }

    qint64 accountId = 0;
    qint64 txn = 0;
    std::string sid;
};

struct Toggle {
    const char* name;
    bool serverHas;
    bool wanted;
    int calls;
};

class Toggles : public BankingReconcileTest, public ::testing::WithParamInterface<Toggle> { };

TEST_P(Toggles, ReachTheWantedStateAndStoreIt)
{
    serverFlag(GetParam().serverHas);
    EXPECT_EQ(wait(repo().reconcile(txn, GetParam().wanted)), GetParam().wanted);
    EXPECT_EQ(toggles(), GetParam().calls);
    EXPECT_EQ(localFlag(), GetParam().wanted);
    EXPECT_EQ(queue().size(), 2u) << "nothing queued";
}

INSTANTIATE_TEST_SUITE_P(Server, Toggles,
    ::testing::Values(Toggle{"oneCall", false, true, 1}, Toggle{"twoCalls", true, true, 2},
        Toggle{"unreconcileOneCall", true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BankingReconcileTest, AFailingSecondCallLeavesTheLocalFlagAndReachesTheCaller)
{
    serverFlag(true);
    int seen = 0;
    standIn.setFaultPlan([&seen](const test::RecordedRequest& r, const std::string& path) {
        SyncStandIn::FaultDecision d;
        if (r.method == "POST" && path.size() > 10 && path.compare(path.size() - 10, 10, "/reconcile") == 0 && ++seen == 2)
            return SyncStandIn::FaultDecision{SyncStandIn::FaultDecision::Kind::Status, 500,
                QJsonObject{{u"message"_s, u"ledger locked"_s}}, 0};
        return d;
    });
    EXPECT_THROW(wait(repo().reconcile(txn, true)), BankImportException);
    EXPECT_EQ(toggles(), 2);
    EXPECT_FALSE(localFlag());
}

// A sign-out or a switch to another company while the first toggle's answer is on its
// way: the id names another company's row by then, so nothing is toggled again for the
// old session and nothing is stored.
TEST_F(BankingReconcileTest, AnAnswerAfterTheSessionEndedIsNeitherFollowedNorStored)
{
    serverFlag(true); // the first toggle answers "not reconciled": a second one would follow
    test::RouteHold hold("POST", "/api/banking/transactions/" + sid + "/reconcile");
    server.setMiddleware(hold.middleware());
    auto asked = test::captureSync(repo().reconcile(txn, true));
    ASSERT_TRUE(hold.waitHeld(1, 30000));
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    hold.release();
    auto [value, error] = QCoro::waitFor(std::move(asked));
    server.setMiddleware({});
    EXPECT_TRUE(error) << "the caller hears that its session went";
    EXPECT_EQ(toggles(), 1);
    EXPECT_FALSE(localFlag());
}

// The screen that asked says nothing of it: no failure shown to whoever uses it next.
TEST_F(BankingReconcileTest, TheScreenIsSilentWhenItsSessionEndsOnTheWay)
{
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(BankingTest::account(accountId)));
    ASSERT_TRUE(test::spinUntil([&] { return txns.count() == 1; }));
    QSignalSpy notices(&txns, &FormController::notice);
    test::RouteHold hold("POST", "/api/banking/transactions/" + sid + "/reconcile");
    server.setMiddleware(hold.middleware());
    auto call = txns.reconcileAsync(txn);
    ASSERT_TRUE(hold.waitHeld(1, 30000));
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    hold.release();
    wait(std::move(call));
    server.setMiddleware({});
    EXPECT_FALSE(txns.reconciling(txn));
    EXPECT_EQ(notices.count(), 0);
    EXPECT_FALSE(localFlag());
}

TEST_F(BankingReconcileTest, AMovementWithoutAServerIdIsRefusedBeforeAnyRequest)
{
    const qint64 offline = enter(accountId, 100, 0);
    run(u"UPDATE bank_transactions SET remote_id = '' WHERE id = ?"_s, {txn}); // an empty id is none too
    for (const qint64 id : {offline, txn}) {
        try {
            wait(repo().reconcile(id, true));
            ADD_FAILURE() << "refused";
        } catch (const BankImportException& e) {
            EXPECT_EQ(e.message(), Localization::instance().t(u"bank_import.errors.not_synced"_s));
        }
    }
    try {
        wait(repo().reconcile(9999, true));
        ADD_FAILURE() << "refused";
    } catch (const BankImportException& e) {
        EXPECT_EQ(e.message(), Localization::instance().t(u"bank_import.errors.txn_missing"_s));
    }
    EXPECT_EQ(toggles(), 0);
}

TEST_F(BankingReconcileTest, ScreenWarnsForAnUnsentRowAndShowsAFailure)
{
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(BankingTest::account(accountId)));
    const qint64 offline = enter(accountId, 100, 0);
    ASSERT_TRUE(test::spinUntil([&] { return txns.count() == 2; }));
    QSignalSpy notices(&txns, &FormController::notice);

    wait(txns.reconcileAsync(offline));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"bank_import.errors.not_synced"_s));
    EXPECT_EQ(notices.at(0).at(1).toString(), u"warning"_s);
    EXPECT_EQ(toggles(), 0);

    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/" + sid + "/reconcile", 403, QJsonObject{}});
    auto call = txns.reconcileAsync(txn);
    EXPECT_TRUE(txns.reconciling(txn)) << "the row shows its ring meanwhile";
    EXPECT_FALSE(txns.reconciling(offline));
    wait(std::move(call));
    EXPECT_FALSE(txns.reconciling(txn));
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(1).at(0).toString(), Localization::instance().t(u"bank_import.errors.forbidden"_s));
    EXPECT_EQ(notices.at(1).at(1).toString(), u"error"_s);
    EXPECT_FALSE(localFlag());

    wait(txns.reconcileAsync(txn));
    EXPECT_TRUE(test::spinUntil([&] { return txns.row(1).value(u"reconciled"_s).toBool(); }))
        << "the row follows the stored flag";
}

} // namespace banking_reconcile_test
} // namespace brovan
