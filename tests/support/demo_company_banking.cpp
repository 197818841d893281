// The demo company's bank accounts as the server holds them: two current accounts and
// a savings account, each with movements of the last weeks whose running balances
// follow one another, so the hub's total and the transactions screen have figures. What
// the company's other documents pay into or out of these accounts (payments by bKash or
// transfer, bills paid, journal lines) the stand-in adds as movements of their own once
// the company is seeded, so each balance is its ledger account's.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedBanking(SyncStandIn& sync, QDate today)
{
    struct Movement {
        int daysAgo;
        const char* description;
        const char* reference; // nullptr: none
        double credit;
        double debit;
        bool reconciled;
    };
    struct Account {
        const char* id;
        QString name;
        QString bank;
        QString branch;
        const char* number;
        const char* type;
        double opening;
        std::vector<Movement> movements;
    };
    const std::vector<Account> accounts = {
        {"bank-1", u"চলতি হিসাব"_s, u"সোনালী ব্যাংক"_s, u"মতিঝিল"_s, "0112-3345-0101", "current", 250000,
            {{24, "Cash deposit", "DEP-2201", 85000, 0, true}, {19, "Supplier payment: Karim Traders", "CHQ-004512", 0, 42500, true},
                {12, "Counter takings deposit", "DEP-2214", 61250.5, 0, false}, {6, "Shop rent", "CHQ-004513", 0, 35000, false},
                {2, "Bank charge", nullptr, 0, 575, false}}},
        {"bank-2", u"ব্যবসায়িক সঞ্চয়"_s, u"ডাচ-বাংলা ব্যাংক"_s, QString(), "2051-1100-7788", "savings", 500000,
            {{30, "Interest credit", nullptr, 3125.75, 0, true}, {9, "Transfer to current account", "TRF-118", 0, 50000, false}}},
        {"bank-3", u"বিকাশ মার্চেন্ট"_s, u"ব্র্যাক ব্যাংক"_s, u"গুলশান"_s, "1501-2020-3344", "current", 12000,
            {{15, "Customer payments", "BKS-7781", 18450, 0, false}, {4, "Withdrawal for petty cash", nullptr, 0, 9000, false}}},
    };
    int txn = 1;
    for (const Account& a : accounts) {
        double balance = a.opening;
        const QString openDate = today.addDays(-60).toString(Qt::ISODate);
        QJsonObject account{{u"name"_s, a.name}, {u"bankName"_s, a.bank}, {u"accountNumber"_s, QString::fromLatin1(a.number)},
            {u"accountType"_s, QString::fromLatin1(a.type)}, {u"openingBalance"_s, a.opening},
            {u"openingBalanceDate"_s, openDate}, {u"currency"_s, u"BDT"_s}, {u"isActive"_s, true}};
        if (!a.branch.isEmpty())
            account.insert(u"branchName"_s, a.branch);
        for (const Movement& m : a.movements)
            balance += m.credit - m.debit;
        account.insert(u"currentBalance"_s, balance);
        sync.seedWrite("/banking/accounts", a.id, account);
        // The first is the chart's Sonali Bank current account (1121) and the bKash
        // merchant account the chart's bKash wallet (1130); the savings account gets a
        // ledger account of its own, as accounts the user adds do.
        if (std::string_view(a.id) == "bank-1")
            sync.linkLedgerAccount(a.id, "acc-1121");
        else if (std::string_view(a.id) == "bank-3")
            sync.linkLedgerAccount(a.id, "acc-1130");
        else
            sync.openLedgerAccount(a.id, account);
        balance = a.opening;
        for (const Movement& m : a.movements) {
            balance += m.credit - m.debit;
            QJsonObject row{{u"bankAccountId"_s, QString::fromLatin1(a.id)},
                {u"transactionDate"_s, DemoCompany::at(today.addDays(-m.daysAgo), QTime(11, 0)).toUTC().toString(Qt::ISODateWithMs)},
                {u"description"_s, QString::fromLatin1(m.description)}, {u"debitAmount"_s, m.debit},
                {u"creditAmount"_s, m.credit}, {u"runningBalance"_s, balance}, {u"isReconciled"_s, m.reconciled}};
            if (m.reference)
                row.insert(u"reference"_s, QString::fromLatin1(m.reference));
            sync.seedWrite("/banking/transactions", "btxn-" + std::to_string(txn++), row);
        }
    }
}

} // namespace brovan::test
