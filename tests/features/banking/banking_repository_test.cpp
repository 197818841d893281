/*
 * Exercises entry of bank accounts and movements against a real database and checks three results
 * together: the stored row, the account's balance and the row queued in sync_queues. Data goes in
 * through openAccount, enter or the repository, and is read back through account, movement, queue
 * and payloadOf, or by plain SQL with run and value. Two tests make the queue insert fail to show
 * that an entry and its queued row share one transaction. The account and movement lists are read
 * through live queries, which fill while the event loop spins.
 */
#include "banking_test_env.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "features/banking/data/banking_exception.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_repository_test {

using test::BankingTest;
using test::wait;

using BankingRepositoryTest = BankingTest;

TEST_F(BankingRepositoryTest, NewAccountStoresItsDefaultsAndQueuesOneCreateFromTheStoredRow)
{
    const qint64 id = openAccount(5000);
    const BankAccount a = account(id);
    EXPECT_EQ(a.currentBalance, 5000);
    EXPECT_EQ(a.openingBalance, 5000);
    EXPECT_EQ(a.currency, u"BDT"_s);
    EXPECT_TRUE(a.isActive);
    EXPECT_FALSE(a.branchName.has_value());
    EXPECT_FALSE(a.openingBalanceDate.has_value());

    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].entityType, u"BankAccount"_s);
    EXPECT_EQ(rows[0].localId, id);
    // Compared as a whole object, so an extra key fails the test as surely as a missing or wrong
    // one.
    const QJsonObject expected{{u"name"_s, u"Current"_s}, {u"bankName"_s, u"Sonali Bank"_s},
        {u"accountNumber"_s, u"0112-01"_s}, {u"accountType"_s, u"current"_s}, {u"openingBalance"_s, 5000},
        {u"currency"_s, u"BDT"_s}, {u"isActive"_s, true}};
    EXPECT_EQ(payloadOf(rows[0]), expected) << "no remoteId, branchName, openingBalanceDate or balance";
}

TEST_F(BankingRepositoryTest, BranchAndOpeningDateTravelWhenGiven)
{
    // At 23:30, reading the time in a zone half an hour or more ahead would already give 6 March.
    const QDateTime opened(QDate(2026, 3, 5), QTime(23, 30), BusinessDay::zone());
    openAccount(-200.125, u"Motijheel"_s, opened);
    const QJsonObject p = payloadOf(queue().at(0));
    EXPECT_EQ(p.value(u"branchName"_s).toString(), u"Motijheel"_s);
    EXPECT_EQ(p.value(u"openingBalanceDate"_s).toString(), u"2026-03-05"_s) << "the local calendar date";
    EXPECT_EQ(p.value(u"openingBalance"_s).toDouble(), -200.125) << "full precision, sign as given";
}

TEST_F(BankingRepositoryTest, AccountAndItsOutboxRowAreWrittenTogetherOrNotAtAll)
{
    // A TEMP trigger works just on the connection that made it, so run has to share the
    // repository's. ABORT undoes the refused INSERT but leaves the transaction open, so the
    // account row goes only if the repository rolls back.
    run(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'outbox refused'); END"_s);
    EXPECT_ANY_THROW(openAccount(5000));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_accounts"_s).toInt(), 0) << "no account without its outbox row";
    run(u"DROP TRIGGER refuse_outbox"_s);
    // The same call now succeeds, which also shows that the failed attempt left no transaction
    // open behind it.
    openAccount(5000);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_accounts"_s).toInt(), 1);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(BankingRepositoryTest, RunningBalancesFollowTheOrderOfEntry)
{
    const qint64 a = openAccount(5000);
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 credit = enter(a, 1000, 0, now.addSecs(-3600));
    const qint64 debit = enter(a, 0, 300, now.addSecs(-1800));
    EXPECT_EQ(movement(credit).runningBalance, 6000);
    EXPECT_EQ(movement(debit).runningBalance, 5700);
    EXPECT_EQ(account(a).currentBalance, 5700);

    // Entered last, dated ten days back: it gets the balance after everything before it,
    // and nothing earlier is recomputed. The list still orders by date.
    const qint64 late = enter(a, 200.005, 0, now.addDays(-10));
    // 5700 + 200.005. A balance worked out by date would be 5200.005, and rounding to two decimals
    // would fail as well.
    EXPECT_DOUBLE_EQ(*movement(late).runningBalance, 5900.005);
    EXPECT_EQ(movement(debit).runningBalance, 5700);
    EXPECT_DOUBLE_EQ(account(a).currentBalance, 5900.005);

    // Both sides in one movement: the balance moves by their difference, both are sent.
    const qint64 both = enter(a, 100, 40, now);
    EXPECT_DOUBLE_EQ(*movement(both).runningBalance, 5960.005);

    const auto rows = queue();
    // The account's own row comes first, then the four movements in order of entry, so rows[4] is
    // the two-sided one.
    ASSERT_EQ(rows.size(), 5u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].entityType, u"BankTransaction"_s);
        EXPECT_EQ(rows[i].operation, u"CREATE"_s);
    }
    const QJsonObject p = payloadOf(rows[4]);
    EXPECT_EQ(p.value(u"creditAmount"_s).toDouble(), 100);
    EXPECT_EQ(p.value(u"debitAmount"_s).toDouble(), 40);
    EXPECT_DOUBLE_EQ(p.value(u"runningBalance"_s).toDouble(), 5960.005);
    EXPECT_FALSE(p.contains(u"bankAccountId"_s)) << "the account has no server id yet";
    EXPECT_FALSE(p.contains(u"reference"_s));
    // The pattern writes the milliseconds as literal zeros, so the fraction that now carries is
    // dropped.
    EXPECT_EQ(p.value(u"transactionDate"_s).toString(), BusinessDay::wallTime(now).toString(u"yyyy-MM-dd'T'HH:mm:ss'.000'"_s));

    // The repository is a temporary, gone after this statement, while the live list is used
    // further down and deleted by the test.
    auto* live = BankingRepository(*database).watchTransactions(a, nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return live->isReady(); }));
    std::vector<qint64> order;
    for (const BankTransaction& t : live->value())
        order.push_back(t.id);
    // Newest date first: the ten-day-old movement comes last although it was entered third.
    EXPECT_EQ(order, (std::vector<qint64>{both, debit, credit, late}));
    delete live;
}

TEST_F(BankingRepositoryTest, MovementOnAMissingAccountFailsWithAMessageAndWritesNothing)
{
    openAccount(5000);
    try {
        enter(999, 1000, 0);
        FAIL() << "a movement on a missing account must fail";
    } catch (const BankingException& e) {
        EXPECT_EQ(e.message(), Localization::instance().t(u"banking.account_missing"_s));
        // Should t hand back the key for a missing text, the check above would still pass; this
        // one would not.
        EXPECT_NE(e.message(), u"banking.account_missing"_s) << "a translated text";
    }
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions"_s).toInt(), 0);
    EXPECT_EQ(queue().size(), 1u) << "only the account's own row";
}

TEST_F(BankingRepositoryTest, FailedOutboxWriteUndoesTheMovementAndTheBalance)
{
    // Opened before the trigger exists, since the account queues a row of its own.
    const qint64 a = openAccount(5000);
    run(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'outbox refused'); END"_s);
    EXPECT_ANY_THROW(enter(a, 1000, 0));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions"_s).toInt(), 0);
    EXPECT_EQ(account(a).currentBalance, 5000);
}

TEST_F(BankingRepositoryTest, AccountListLeavesOutInactiveAccountsAndOrdersByName)
{
    // Created before "Current" and at a bank that sorts earlier, so ordering by id or by bank
    // would give b, a and fail.
    const qint64 b = wait(banking().createBankAccount(u"Savings"_s, u"DBBL"_s, std::nullopt, u"2"_s, u"savings"_s, 0, std::nullopt));
    const qint64 a = openAccount(0);
    const qint64 gone = wait(banking().createBankAccount(u"Old"_s, u"AB"_s, std::nullopt, u"3"_s, u"current"_s, 0, std::nullopt));
    run(u"UPDATE bank_accounts SET is_active = 0 WHERE id = ?"_s, {gone});
    auto* live = BankingRepository(*database).watchAccounts(nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return live->isReady(); }));
    std::vector<qint64> ids;
    for (const BankAccount& r : live->value())
        ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<qint64>{a, b}));
    delete live;
}

} // namespace banking_repository_test
} // namespace brovan
