// The hub's and the transactions screen's controllers over a real encrypted file: what
// the two sheets save, what they refuse and why, and the live figures they show.
#include "banking_test_env.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/utils/typed_number.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/banking_hub_controller.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_forms_test {

using test::wait;

// Presses the save calls of two controllers and checks each press by its returned bool, the rows
// and queue entries it left, and the signals raised. The hub creates accounts; the transactions
// controller books movements on the account row handed to it through setAccount. Both follow the
// tables by themselves, so tests change data through the fixture and spin until the live figures
// catch up. Work starts with accounts and create rights granted, and tests about refusal narrow
// that set.
class BankingFormsTest : public test::BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        // The list given replaces the earlier grants instead of adding to them; the rights test
        // below relies on this to take the create right away again.
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s});
    }
    int accounts() { return value(u"SELECT COUNT(*) FROM bank_accounts"_s).toInt(); }
    int movements() { return value(u"SELECT COUNT(*) FROM bank_transactions"_s).toInt(); }
    // Waits for the first load to end, so that a count of 0 read afterwards means an empty list
    // and not one still being fetched.
    bool ready(BankingHubController& hub) { return test::spinUntil([&] { return !hub.loading(); }); }
};

TEST_F(BankingFormsTest, HubTotalsTheListedBalancesAndKeepsTheSelectionById)
{
    BankingHubController hub;
    ASSERT_TRUE(ready(hub));
    EXPECT_EQ(hub.count(), 0);
    EXPECT_TRUE(hub.selected().isEmpty());

    const qint64 a = openAccount(1500.50);
    const qint64 b = wait(banking().createBankAccount(u"Overdraft"_s, u"AB Bank"_s, std::nullopt, u"9"_s, u"current"_s, -200, std::nullopt));
    ASSERT_TRUE(test::spinUntil([&] { return hub.count() == 2; }));
    // 1500.50 plus the overdrawn -200 gives 1300.50: a negative balance lowers the total.
    EXPECT_DOUBLE_EQ(hub.total(), 1300.50);
    EXPECT_EQ(hub.selectedId(), 0) << "a new account is not selected by itself";

    hub.select(b);
    EXPECT_EQ(hub.selected().value(u"id"_s).toLongLong(), b);
    // The amounts are credit, then debit. A debit of 50 takes this account from -200 to -250 and
    // the total from 1300.50 to 1250.50.
    enter(b, 0, 50);
    ASSERT_TRUE(test::spinUntil([&] { return hub.total() == 1250.50; }));
    EXPECT_EQ(hub.selected().value(u"balance"_s).toDouble(), -250) << "the tile follows at once";

    // The server makes the selected account inactive: it leaves the list and the pane.
    run(u"UPDATE bank_accounts SET is_active = 0 WHERE id = ?"_s, {b});
    ASSERT_TRUE(test::spinUntil([&] { return hub.count() == 1; }));
    EXPECT_TRUE(hub.selected().isEmpty());
    EXPECT_EQ(hub.row(0).value(u"id"_s).toLongLong(), a);
}

TEST_F(BankingFormsTest, NewAccountSheetTrimsChecksAndSavesOnce)
{
    BankingHubController hub;
    ASSERT_TRUE(ready(hub));
    QSignalSpy saved(&hub, &FormController::saved);
    QSignalSpy notices(&hub, &FormController::notice);

    // Blanks are empty: nothing is saved and nothing is shown.
    EXPECT_FALSE(wait(hub.createAccountAsync(u"Main"_s, u"   "_s, {}, u"01"_s, u"current"_s, u"0"_s, {})));
    EXPECT_FALSE(wait(hub.createAccountAsync(u"  "_s, u"Sonali"_s, {}, u"01"_s, u"current"_s, u"0"_s, {})));
    // The bank name is blank in the first call and the account name in the second, with the other
    // one filled in, so both have to be checked on their own.
    EXPECT_EQ(notices.count(), 0);
    // An opening balance that is no number is refused with the reason, never saved as 0.
    EXPECT_FALSE(wait(hub.createAccountAsync(u"Main"_s, u"Sonali"_s, {}, u"01"_s, u"current"_s, u"abc"_s, {})));
    // Must stop the test when it fails, because the next line reads the first notice.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_EQ(accounts(), 0);

    // Two presses while the first save runs make one account.
    const QDateTime opened(QDate(2026, 1, 10), QTime(9, 15));
    // Deliberately not awaited: the call runs up to its first suspension and returns, so busy is
    // already set when the second press comes. The padded fields must be stored trimmed, and the
    // amount mixes Bengali digits with grouping commas, to be read as 5000.5.
    auto first = hub.createAccountAsync(u"  Main  "_s, u" Sonali "_s, u"   "_s, u" 01 "_s, u"savings"_s, u"৫,০০০.৫"_s, opened);
    EXPECT_TRUE(hub.busy());
    EXPECT_FALSE(wait(hub.createAccountAsync(u"Main"_s, u"Sonali"_s, {}, u"01"_s, u"current"_s, u"0"_s, {})));
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(accounts(), 1);
    const BankAccount row = wait(database->selectOne(BankAccountsTable(), u""_s));
    EXPECT_EQ(row.name, u"Main"_s);
    EXPECT_EQ(row.bankName, u"Sonali"_s);
    EXPECT_EQ(row.accountNumber, u"01"_s);
    EXPECT_FALSE(row.branchName.has_value()) << "a blank branch is none";
    EXPECT_EQ(row.accountType, u"savings"_s);
    EXPECT_EQ(row.currentBalance, 5000.5) << "Bengali digits read";
    EXPECT_EQ(row.openingBalanceDate, opened);
    // The first queue entry is the new account. A branch of blanks has to be left out of the
    // payload altogether, not sent as an empty text.
    EXPECT_FALSE(payloadOf(queue().at(0)).contains(u"branchName"_s));
}

TEST_F(BankingFormsTest, SavesNeedTheRightToCreateBankTransactions)
{
    grantOnly({u"banking.account.view"_s});
    BankingHubController hub;
    ASSERT_TRUE(ready(hub));
    EXPECT_FALSE(hub.canCreate());
    QSignalSpy notices(&hub, &FormController::notice);
    EXPECT_FALSE(wait(hub.createAccountAsync(u"Main"_s, u"Sonali"_s, {}, u"01"_s, u"current"_s, u"0"_s, {})));
    // A missing right is told to the user, unlike the blank fields above, which are passed over
    // quietly.
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(accounts(), 0);

    grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s});
    const qint64 a = openAccount(100);
    // Taken away again before the controller exists, so the account is there and only the right is
    // missing.
    grantOnly({u"banking.account.view"_s});
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    EXPECT_FALSE(txns.canCreate());
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"credit"_s, u"10"_s, u"Deposit"_s, {}, QDateTime::currentDateTime())));
    EXPECT_EQ(movements(), 0);
}

// One case of the table below. The name becomes part of the test's name, so GoogleTest needs it
// unique and made of letters and digits.
struct RefusedEntry {
    const char* name;
    const char* amount;
    const char* description;
    bool reasonShown; // a number refused says why; an empty description is ignored quietly
};

class RefusedEntries : public BankingFormsTest, public ::testing::WithParamInterface<RefusedEntry> { };

TEST_P(RefusedEntries, SaveNothing)
{
    const qint64 a = openAccount(100);
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    QSignalSpy notices(&txns, &FormController::notice);
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"credit"_s, QString::fromUtf8(GetParam().amount),
        QString::fromUtf8(GetParam().description), {}, QDateTime::currentDateTime())));
    EXPECT_EQ(notices.count(), GetParam().reasonShown ? 1 : 0);
    EXPECT_EQ(movements(), 0);
    // The balance is checked besides the movement count, since a refusal must leave neither half
    // of a booking behind.
    EXPECT_EQ(account(a).currentBalance, 100);
}

// The amount past the cap has 17 digits before the point, more than a double can hold to the cent.
// "1,5" is refused and not guessed to be 1.5 or 15: commas pass as thousands grouping, as in the
// 5000.5 case above, but not as a decimal sign.
INSTANTIATE_TEST_SUITE_P(Sheet, RefusedEntries,
    ::testing::Values(RefusedEntry{"zero", "0", "Deposit", true}, RefusedEntry{"negative", "-5", "Deposit", true},
        RefusedEntry{"letters", "abc", "Deposit", true}, RefusedEntry{"empty", "", "Deposit", true},
        RefusedEntry{"noDescription", "10", "", false}, RefusedEntry{"blankDescription", "10", "   ", false},
        RefusedEntry{"pastTheCap", "12345678901234567.89", "Deposit", true},
        RefusedEntry{"decimalComma", "1,5", "Deposit", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A balance the movements would carry past the cap is refused, not stored inexact or
// sent as a null number.
TEST_F(BankingFormsTest, ABalancePastTheCapIsRefused)
{
    // The account starts exactly at the cap, so a credit of 1, a valid amount by itself, can be
    // refused only for the balance it would lead to.
    const qint64 a = openAccount(kTypedNumberMax);
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    QSignalSpy notices(&txns, &FormController::notice);
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"credit"_s, u"1"_s, u"Deposit"_s, {}, QDateTime::currentDateTime())));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(account(a).currentBalance, kTypedNumberMax);
}

TEST_F(BankingFormsTest, DebitEntryMovesTheLiveBalanceAndIsSavedOnce)
{
    const qint64 a = openAccount(1000);
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    ASSERT_TRUE(test::spinUntil([&] { return !txns.loading(); }));
    EXPECT_EQ(txns.count(), 0);
    QSignalSpy saved(&txns, &FormController::saved);

    auto first = txns.addTransactionAsync(u"debit"_s, u"250"_s, u"  Rent  "_s, u"  "_s, QDateTime::currentDateTime());
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"debit"_s, u"250"_s, u"Rent"_s, {}, QDateTime::currentDateTime())))
        << "a second press while the first runs is refused";
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(saved.count(), 1);
    // 1000 less the debit of 250 is 750. The list and the balance are awaited together, so the row
    // is read only once both have caught up.
    ASSERT_TRUE(test::spinUntil([&] { return txns.count() == 1 && txns.balance() == 750; }));
    const QVariantMap row = txns.row(0);
    EXPECT_EQ(row.value(u"credit"_s).toDouble(), 0);
    EXPECT_EQ(row.value(u"debit"_s).toDouble(), 250);
    EXPECT_FALSE(row.value(u"isCredit"_s).toBool());
    EXPECT_EQ(row.value(u"description"_s).toString(), u"Rent"_s);
    // The dash is for display only; the stored reference stays absent, as the payload check below
    // shows.
    EXPECT_EQ(row.value(u"reference"_s).toString(), u"—"_s);
    // Entry 0 is the account's own creation, so the movement is entry 1.
    EXPECT_FALSE(payloadOf(queue().at(1)).contains(u"reference"_s)) << "a blank reference is none";
}

TEST_F(BankingFormsTest, EntryOnAnAccountNoLongerHereShowsWhyAndKeepsTheSheetOpen)
{
    const qint64 a = openAccount(1000);
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    run(u"DELETE FROM sync_queues"_s);
    // Removed after the hand-over, so the controller still holds the row while the press finds no
    // account behind its id.
    run(u"DELETE FROM bank_accounts WHERE id = ?"_s, {a});
    QSignalSpy saved(&txns, &FormController::saved);
    QSignalSpy notices(&txns, &FormController::notice);
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"credit"_s, u"10"_s, u"Deposit"_s, {}, QDateTime::currentDateTime())));
    EXPECT_EQ(saved.count(), 0) << "the sheet closes only on a save";
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"banking.account_missing"_s));
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_EQ(txns.balance(), 1000) << "the handed-over row when the account left the list";
}

// The account is a local id of the file the page was opened on: once another company's
// file is open (a switch, a reset) that id names another account there, so the page lets
// it go and a press books no movement into it nor queues one to that company's server.
TEST_F(BankingFormsTest, AnotherFileLetsTheMovementsPageAccountGo)
{
    const qint64 a = openAccount(1000);
    enter(a, 0, 50);
    BankTransactionsController txns;
    txns.setAccount(BankingHubController::rowOf(account(a)));
    ASSERT_TRUE(test::spinUntil([&] { return txns.count() == 1; }));
    const auto queued = queue().size();
    QSignalSpy accountTold(&txns, &BankTransactionsController::accountChanged);
    QSignalSpy rowsTold(&txns, &BankTransactionsController::rowsChanged);
    // Only the epoch moves; the database stays the same and still holds the account and its
    // movement. What follows therefore comes from the epoch change, not from missing data. The
    // checks do not spin, so the page has to let go before this call returns.
    DbEpoch::advance();
    EXPECT_EQ(txns.accountId(), 0);
    EXPECT_TRUE(txns.account().isEmpty()) << "the page holds no account of the file left";
    EXPECT_EQ(txns.count(), 0) << "nor lists the movements of the account carrying that id";
    EXPECT_GE(accountTold.count(), 1);
    EXPECT_GE(rowsTold.count(), 1);
    EXPECT_FALSE(wait(txns.addTransactionAsync(u"credit"_s, u"10"_s, u"Deposit"_s, {}, QDateTime::currentDateTime())));
    // The one movement is the debit of 50 entered at the start.
    EXPECT_EQ(movements(), 1);
    EXPECT_EQ(queue().size(), queued);

    // Handed over again in the file now open, the entry goes.
    txns.setAccount(BankingHubController::rowOf(account(a)));
    // The same id is accepted now because it was handed over after the epoch moved, which takes
    // the count from 1 to 2.
    EXPECT_TRUE(wait(txns.addTransactionAsync(u"credit"_s, u"10"_s, u"Deposit"_s, {}, QDateTime::currentDateTime())));
    EXPECT_EQ(movements(), 2);
}

} // namespace banking_forms_test
} // namespace brovan
