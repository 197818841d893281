#include "banking_test_env.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_sync_test {

using test::BankingTest;
using test::SyncStandIn;
using test::wait;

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

// A chart with a bank group, a current account and the bKash wallet, each of the two
// tied to a bank account of the banking screen that opened with 1,000.
class BankLedgerTest : public BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        const auto ledger = [&](const char* id, const char* code, const char* sub, bool group = false) {
            standIn.seedRecord("/accounting/accounts", id,
                QJsonObject{{u"code"_s, QString::fromLatin1(code)}, {u"name"_s, QString::fromLatin1(id)},
                    {u"accountType"_s, u"asset"_s}, {u"accountSubtype"_s, QString::fromLatin1(sub)}, {u"isGroup"_s, group},
                    {u"isActive"_s, true}});
        };
        ledger("acc-1110", "1110", "cash");
        ledger("acc-1120", "1120", "bank", true);
        ledger("acc-1121", "1121", "bank");
        ledger("acc-1130", "1130", "mobile_banking");
        ledger("acc-1140", "1140", "receivable");
        for (const char* id : {"bank-a", "bank-b"})
            standIn.seedWrite("/banking/accounts", id,
                QJsonObject{{u"id"_s, QString::fromLatin1(id)}, {u"name"_s, QString::fromLatin1(id)}, {u"bankName"_s, u"Sonali"_s},
                    {u"accountNumber"_s, QString::fromLatin1(id)}, {u"openingBalance"_s, 1000}, {u"currentBalance"_s, 1000},
                    {u"openingBalanceDate"_s, today}, {u"isActive"_s, true}});
        standIn.linkLedgerAccount("bank-a", "acc-1121");
        standIn.linkLedgerAccount("bank-b", "acc-1130");
        standIn.seedRecord("/accounting/contacts", "cus-a", QJsonObject{{u"name"_s, u"Rahim"_s}, {u"contactType"_s, u"customer"_s}});
    }
    double balance(const char* id) { return standIn.record(id)->body.value(u"currentBalance"_s).toDouble(); }
    // The books' balance of a ledger account, from every entry they hold.
    double books(const QString& code)
    {
        double b = 0;
        for (const auto& e : standIn.journal())
            for (const auto& l : e.lines)
                if (l.code == code)
                    b += l.debit - l.credit;
        return b;
    }
    QString postMovement(const char* account, double credit, double debit)
    {
        const ApiResponse r = wait(api.postData(u"/banking/transactions"_s,
            QJsonObject{{u"bankAccountId"_s, QString::fromLatin1(account)}, {u"transactionDate"_s, today},
                {u"description"_s, u"Deposit"_s}, {u"creditAmount"_s, credit}, {u"debitAmount"_s, debit}}));
        return r.body.toObject().value(u"data"_s).toObject().value(u"id"_s).toString();
    }

    const QString today = QDate::currentDate().toString(Qt::ISODate);
    ApiClient& api = ApiClient::instance();
};

// What the books post to a bank account's ledger account moves that account, once: the
// account's own deposit is not moved again, settling twice changes nothing, and when the
// posting goes (the payment voided, deleted, paid another way or into another account)
// its movement goes with it. The device's pull then holds the server's balances and rows.
TEST_F(BankLedgerTest, APaymentsBankMovementFollowsThePaymentAndIsCountedOnce)
{
    const auto settled = [&] {
        int n = 0;
        for (const auto& m : standIn.records("/banking/transactions"))
            n += m.body.contains(u"sourceKey"_s);
        return n;
    };

    // The account's own deposit moves it once.
    ASSERT_FALSE(postMovement("bank-a", 300, 0).isEmpty());
    EXPECT_DOUBLE_EQ(balance("bank-a"), 1300);
    EXPECT_EQ(settled(), 0);

    struct Case {
        const char* what;
        std::function<ApiResponse(const QString&)> change;
        double a, b; // what each account gains by the payment after the change
    };
    const Case cases[] = {
        {"left as it is", [](const QString&) { return ApiResponse{200}; }, 200, 0},
        {"voided", [&](const QString& id) { return wait(api.postData(u"/accounting/payments/"_s + id + u"/void"_s)); }, 0, 0},
        {"deleted", [&](const QString& id) { return wait(api.deleteData(u"/accounting/payments/"_s + id)); }, 0, 0},
        {"paid in cash instead",
            [&](const QString& id) { return wait(api.patchData(u"/accounting/payments/"_s + id, {{u"paymentMethod"_s, u"cash"_s}})); },
            0, 0},
        {"paid by bKash instead",
            [&](const QString& id) { return wait(api.patchData(u"/accounting/payments/"_s + id, {{u"paymentMethod"_s, u"bkash"_s}})); },
            0, 200},
        {"of another amount",
            [&](const QString& id) { return wait(api.patchData(u"/accounting/payments/"_s + id, {{u"amount"_s, 350}})); }, 350, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double a = balance("bank-a"), b = balance("bank-b");
        const ApiResponse made = wait(api.postData(u"/accounting/payments"_s,
            QJsonObject{{u"paymentNumber"_s, u"PAY-%1"_s.arg(++n)}, {u"paymentType"_s, u"receipt"_s}, {u"contactId"_s, u"cus-a"_s},
                {u"amount"_s, 200}, {u"paymentMethod"_s, u"card"_s}, {u"paymentDate"_s, today}, {u"status"_s, u"confirmed"_s}}));
        ASSERT_TRUE(made.isSuccess());
        const QString id = made.body.toObject().value(u"data"_s).toObject().value(u"id"_s).toString();
        ASSERT_FALSE(id.isEmpty());
        EXPECT_DOUBLE_EQ(balance("bank-a"), a + 200) << "the card payment is money in the bank";
        ASSERT_TRUE(c.change(id).isSuccess());
        standIn.settleBankAccounts(); // settling again changes nothing
        EXPECT_DOUBLE_EQ(balance("bank-a"), a + c.a);
        EXPECT_DOUBLE_EQ(balance("bank-b"), b + c.b);
        EXPECT_DOUBLE_EQ(balance("bank-a"), books(u"1121"_s)) << "the account is its ledger account";
        EXPECT_DOUBLE_EQ(balance("bank-b"), books(u"1130"_s));
    }

    // The device holds the server's balances and each movement once.
    pullAll();
    for (const char* id : {"bank-a", "bank-b"}) {
        SCOPED_TRACE(id);
        EXPECT_DOUBLE_EQ(value(u"SELECT current_balance FROM bank_accounts WHERE remote_id = ?"_s, {QString::fromLatin1(id)}).toDouble(),
            balance(id));
        double moved = 0;
        for (const auto& m : standIn.records("/banking/transactions"))
            if (m.body.value(u"bankAccountId"_s).toString() == QString::fromLatin1(id))
                moved += m.body.value(u"creditAmount"_s).toDouble() - m.body.value(u"debitAmount"_s).toDouble();
        EXPECT_DOUBLE_EQ(1000 + moved, balance(id)) << "the balance is the opening and the movements";
        EXPECT_DOUBLE_EQ(value(u"SELECT 1000 + COALESCE(SUM(t.credit_amount - t.debit_amount), 0) FROM bank_transactions t"
                               u" JOIN bank_accounts b ON b.id = t.bank_account_id WHERE b.remote_id = ?"_s,
                             {QString::fromLatin1(id)})
                             .toDouble(),
            balance(id));
    }
}


// A statement's movement matched to an invoice on the reconciliation screen is the
// invoice's payment: the money came in once, into the account of the statement.
TEST_F(BankLedgerTest, AMatchedStatementMovementIsTheMoneyOfItsPaymentOnce)
{
    standIn.seedRecord("/accounting/invoices", "inv-a",
        QJsonObject{{u"invoiceNumber"_s, u"INV-A"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, today},
            {u"totalAmount"_s, 800}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}});
    // Received 500 into the bKash wallet's account, then 1,000 of which the invoice takes 800.
    for (const auto& [credit, taken] : {std::pair{500.0, 500.0}, std::pair{1000.0, 300.0}}) {
        SCOPED_TRACE(credit);
        const double before = balance("bank-b");
        const QString txn = postMovement("bank-b", credit, 0);
        ASSERT_FALSE(txn.isEmpty());
        const ApiResponse matched = wait(api.postData(u"/banking/transactions/"_s + txn + u"/apply-match"_s,
            QJsonObject{{u"invoiceId"_s, u"inv-a"_s}}));
        ASSERT_TRUE(matched.isSuccess());
        EXPECT_DOUBLE_EQ(matched.body.toObject().value(u"data"_s).toObject().value(u"allocated"_s).toDouble(), taken);
        EXPECT_DOUBLE_EQ(balance("bank-b"), before + credit) << "the statement's money came in once";
        EXPECT_DOUBLE_EQ(balance("bank-a"), 1000);
        EXPECT_DOUBLE_EQ(books(u"1130"_s), balance("bank-b")) << "the books hold it once, on the statement's account";
        EXPECT_DOUBLE_EQ(books(u"1121"_s), 1000);
    }
    EXPECT_DOUBLE_EQ(books(u"1140"_s), 0) << "the invoice is paid";
}

// A statement's money is taka: matched to a dollar invoice (USD 115 at 110, 12,650 on the
// books) it is offered against the taka owed and pays that, the invoice's paid amount
// staying in dollars, and the receivable is cleared when the whole 12,650 came in.
TEST_F(BankLedgerTest, AMatchedMovementPaysAForeignInvoiceByItsTaka)
{
    standIn.seedRecord("/accounting/invoices", "inv-usd",
        QJsonObject{{u"invoiceNumber"_s, u"INV-USD"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, today},
            {u"totalAmount"_s, 115}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}, {u"currency"_s, u"USD"_s},
            {u"exchangeRate"_s, 110}});
    ASSERT_DOUBLE_EQ(books(u"1140"_s), 12650);
    struct Case {
        double credit, offered, taken, paid;
        const char* status;
    };
    for (const Case& c : {Case{6325, 12650, 6325, 57.5, "partial"}, Case{10000, 6325, 6325, 115, "paid"}}) {
        SCOPED_TRACE(c.credit);
        const QString txn = postMovement("bank-b", c.credit, 0);
        ASSERT_FALSE(txn.isEmpty());
        const ApiResponse offers = wait(api.getData(u"/banking/accounts/bank-b/match-suggestions"_s));
        double offered = -1;
        for (const QJsonValue& t : offers.body.toObject().value(u"data"_s).toObject().value(u"transactions"_s).toArray())
            if (t.toObject().value(u"id"_s).toString() == txn)
                for (const QJsonValue& s : t.toObject().value(u"suggestions"_s).toArray())
                    if (s.toObject().value(u"invoiceId"_s).toString() == u"inv-usd"_s)
                        offered = s.toObject().value(u"balanceDue"_s).toDouble();
        EXPECT_NEAR(offered, c.offered, 0.005) << "the due offered is in dollars";
        const ApiResponse matched = wait(api.postData(u"/banking/transactions/"_s + txn + u"/apply-match"_s,
            QJsonObject{{u"invoiceId"_s, u"inv-usd"_s}}));
        ASSERT_TRUE(matched.isSuccess());
        EXPECT_NEAR(matched.body.toObject().value(u"data"_s).toObject().value(u"allocated"_s).toDouble(), c.taken, 0.005);
        const QJsonObject inv = standIn.record("inv-usd")->body;
        EXPECT_NEAR(inv.value(u"paidAmount"_s).toDouble(), c.paid, 0.005) << "the taka received is read as dollars";
        EXPECT_EQ(inv.value(u"status"_s).toString(), QString::fromLatin1(c.status));
        EXPECT_NEAR(books(u"1140"_s), 12650 - c.paid * 110, 0.005);
    }
}

} // namespace banking_sync_test
} // namespace brovan
