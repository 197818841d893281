#include "banking_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_sync_test {

using test::BankingTest;
using test::SyncStandIn;

using BankingSyncTest = BankingTest;

TEST_F(BankingSyncTest, MovementEnteredBeforeItsAccountSynchronisedReachesTheServerWithTheAccountsId)
{
    const qint64 a = openAccount(5000);
    enter(a, 1000, 0);
    ASSERT_FALSE(payloadOf(queue().at(1)).contains(u"bankAccountId"_s));

    // The account's create fails: the movement waits for it and is not sent.
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    pushAll();
    EXPECT_TRUE(standIn.records("/banking/transactions").empty());
    EXPECT_FALSE(account(a).remoteId.has_value());

    pushAll();
    const auto accounts = standIn.records("/banking/accounts");
    const auto movements = standIn.records("/banking/transactions");
    ASSERT_EQ(accounts.size(), 1u);
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].body.value(u"bankAccountId"_s).toString().toStdString(), accounts[0].id);
    EXPECT_EQ(account(a).remoteId.value_or(QString()).toStdString(), accounts[0].id);
    for (const SyncQueue& row : queue())
        EXPECT_TRUE(row.isSynced) << row.entityType.toStdString();
}

TEST_F(BankingSyncTest, PulledAccountKeepsTheLocalBalanceWhileAMovementIsUnsentThenTakesTheServersFigure)
{
    const qint64 a = openAccount(5000);
    pushAll();
    const std::string sid = account(a).remoteId.value_or(QString()).toStdString();
    ASSERT_FALSE(sid.empty());
    pullAll();
    ASSERT_EQ(account(a).currentBalance, 5000);

    // Offline, the shop enters a deposit; meanwhile the server books 500 from elsewhere
    // and renames the account.
    enter(a, 1000, 0);
    QJsonObject row = standIn.rows("bank_accounts").at(sid);
    row.insert(u"current_balance"_s, 5500);
    row.insert(u"name"_s, u"Current (main)"_s);
    standIn.putRow("bank_accounts", sid, row);
    // The stand-in's own record too: the next movement is booked on it.
    standIn.seedRecord("/banking/accounts", sid, SyncStandIn::camelRow(row));

    pullAll();
    EXPECT_EQ(account(a).currentBalance, 6000) << "the unsent deposit stays in the balance";
    EXPECT_EQ(account(a).name, u"Current (main)"_s) << "the rest of the row is taken";

    // The next movement runs on the local balance, not on the server's older figure.
    const qint64 second = enter(a, 0, 250);
    EXPECT_EQ(movement(second).runningBalance, 5750);

    pushAll();
    pullAll();
    EXPECT_EQ(account(a).currentBalance, 6250) << "the server's figure: 5,500 + 1,000 − 250";
}

TEST_F(BankingSyncTest, PulledMovementsLandUnderTheirAccountAndWaitForIt)
{
    standIn.putRow("bank_transactions", "btx-1",
        {{u"bank_account_id"_s, u"acc-9"_s}, {u"transaction_date"_s, u"2026-03-05T11:00:00.000"_s},
            {u"description"_s, u"Deposit"_s}, {u"credit_amount"_s, 700.25}, {u"running_balance"_s, 1700.25},
            {u"is_reconciled"_s, true}});
    pullAll();
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions"_s).toInt(), 0) << "parked until its account exists";

    standIn.putRow("bank_accounts", "acc-9",
        {{u"name"_s, u"Main"_s}, {u"bank_name"_s, u"Sonali"_s}, {u"account_number"_s, u"1"_s},
            {u"opening_balance"_s, 1000}, {u"current_balance"_s, 1700.25}});
    pullAll();
    const qint64 local = value(u"SELECT id FROM bank_accounts WHERE remote_id = 'acc-9'"_s).toLongLong();
    ASSERT_GT(local, 0);
    EXPECT_EQ(account(local).currentBalance, 1700.25);
    EXPECT_EQ(value(u"SELECT bank_account_id FROM bank_transactions WHERE remote_id = 'btx-1'"_s).toLongLong(), local);
    EXPECT_EQ(value(u"SELECT is_reconciled FROM bank_transactions WHERE remote_id = 'btx-1'"_s).toInt(), 1);
}

} // namespace banking_sync_test
} // namespace brovan
