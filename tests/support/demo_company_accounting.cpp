// The demo company's ledger as the server holds it: a chart of accounts with groups of
// every type (one branch four levels deep, and sub-types on the working accounts),
// manual journal entries posted, in draft and voided, entries the server made from a
// sale and a purchase, and payments recorded on the payment screens. Accounts and
// entries go out through the change log too, so the local ledger fills on the first sync.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedAccounting(SyncStandIn& sync, QDate today)
{
    // Names are UTF-16 literals because they hold Bangla text; the ids, codes and types are plain
    // ASCII, which fromLatin1 reads unchanged.
    struct Account {
        const char* id;
        const char* parent; // nullptr: a top-level group
        const char* code;
        const char16_t* name;
        const char16_t* nameBn;
        const char* type;
        const char* subtype; // nullptr: none
        // Stored as given, not worked out from the children or the subtype: acc-1120 is a group
        // and has the subtype bank as well.
        bool group;
    };
    // Parents stand before their children, and the loop below stores and logs the accounts in this
    // order. The deepest branch runs 1000, 1100, 1120, 1121. The ids are used again by the journal
    // lines, so a renamed account must be renamed there too.
    const std::vector<Account> accounts = {
        {"acc-1000", nullptr, "1000", u"Assets", u"সম্পদ", "asset", nullptr, true},
        {"acc-1100", "acc-1000", "1100", u"Current assets", u"চলতি সম্পদ", "asset", nullptr, true},
        {"acc-1110", "acc-1100", "1110", u"Cash in hand", u"হাতে নগদ", "asset", "cash", false},
        {"acc-1120", "acc-1100", "1120", u"Bank accounts", u"ব্যাংক হিসাব", "asset", "bank", true},
        {"acc-1121", "acc-1120", "1121", u"Sonali Bank current account", u"সোনালী ব্যাংক চলতি হিসাব", "asset", "bank", false},
        {"acc-1130", "acc-1100", "1130", u"bKash merchant wallet", u"বিকাশ মার্চেন্ট ওয়ালেট", "asset", "mobile_banking", false},
        {"acc-1200", "acc-1000", "1200", u"Accounts receivable", u"প্রাপ্য হিসাব", "asset", "receivable", false},
        {"acc-1300", "acc-1000", "1300", u"Inventory", u"মজুদ পণ্য", "asset", "inventory", false},
        {"acc-1500", "acc-1000", "1500", u"Furniture and fixtures", u"আসবাবপত্র", "asset", "fixed_asset", false},
        {"acc-2000", nullptr, "2000", u"Liabilities", u"দায়", "liability", nullptr, true},
        {"acc-2100", "acc-2000", "2100", u"Accounts payable", u"প্রদেয় হিসাব", "liability", "payable", false},
        {"acc-2200", "acc-2000", "2200", u"VAT payable", u"প্রদেয় ভ্যাট", "liability", "tax", false},
        {"acc-2300", "acc-2000", "2300", u"Bank loan", u"ব্যাংক ঋণ", "liability", "loan", false},
        {"acc-3000", nullptr, "3000", u"Equity", u"মূলধন", "equity", nullptr, true},
        {"acc-3100", "acc-3000", "3100", u"Owner's capital", u"মালিকের মূলধন", "equity", nullptr, false},
        {"acc-3200", "acc-3000", "3200", u"Retained earnings", u"সংরক্ষিত আয়", "equity", nullptr, false},
        {"acc-3300", "acc-3000", "3300", u"Owner's drawings", u"মালিকের উত্তোলন", "equity", nullptr, false},
        {"acc-4000", nullptr, "4000", u"Revenue", u"আয়", "revenue", nullptr, true},
        {"acc-4100", "acc-4000", "4100", u"Sales", u"বিক্রয়", "revenue", "sales", false},
        {"acc-4200", "acc-4000", "4200", u"Other income", u"অন্যান্য আয়", "revenue", nullptr, false},
        {"acc-5000", nullptr, "5000", u"Expenses", u"খরচ", "expense", nullptr, true},
        {"acc-5100", "acc-5000", "5100", u"Cost of goods sold", u"বিক্রীত পণ্যের ব্যয়", "expense", "cogs", false},
        {"acc-5200", "acc-5000", "5200", u"Shop rent", u"দোকান ভাড়া", "expense", nullptr, false},
        {"acc-5300", "acc-5000", "5300", u"Salaries", u"বেতন", "expense", nullptr, false},
        {"acc-5400", "acc-5000", "5400", u"Electricity and utilities", u"বিদ্যুৎ ও ইউটিলিটি", "expense", nullptr, false},
    };
    for (const Account& a : accounts) {
        // The normal balance follows from the type: asset and expense give debit; liability,
        // equity and revenue give credit. The string_view makes this a comparison of text, where a
        // bare == on two char pointers would compare addresses. Only the five accounts without a
        // parent are marked as system accounts.
        QJsonObject body{{u"code"_s, QString::fromLatin1(a.code)}, {u"name"_s, QString::fromUtf16(a.name)},
            {u"nameBn"_s, QString::fromUtf16(a.nameBn)}, {u"accountType"_s, QString::fromLatin1(a.type)},
            {u"normalBalance"_s, QString::fromLatin1(std::string_view(a.type) == "asset" || std::string_view(a.type) == "expense" ? "debit" : "credit")},
            {u"isGroup"_s, a.group}, {u"isSystem"_s, a.parent == nullptr}, {u"isActive"_s, true}};
        // A top-level group has no parentId key at all; converting the null pointer would store an
        // empty string instead.
        if (a.parent)
            body.insert(u"parentId"_s, QString::fromLatin1(a.parent));
        // Left out in the same way, so an account without a subtype differs from one whose subtype
        // is empty.
        if (a.subtype)
            body.insert(u"accountSubtype"_s, QString::fromLatin1(a.subtype));
        sync.seedRecord("/accounting/accounts", a.id, body);
        sync.logLedgerRecord(a.id);
    }

    // Each line fills one side and leaves the other at 0.
    struct Line {
        const char* account;
        double debit;
        double credit;
    };
    // The id and the number are separate series: je-d7 carries JE-00006, so neither can be worked
    // out from the other.
    struct Entry {
        const char* id;
        const char* number;
        int daysAgo;
        const char16_t* description;
        const char* status;
        const char* referenceType; // nullptr: a manual entry
        // A vector, because an entry has from two to four lines.
        std::vector<Line> lines;
    };
    // The cash sale's goods: eleven sacks of the second product at its cost, which leave the
    // stock with the sale (moveSeededStock) as their cost leaves the Inventory account.
    constexpr double cashSaleQty = 11;
    // Quantity times the product's cost price. If the product is missing or its price is not a
    // number, the fallback price is 3100 / 11 a sack, which brings the total back to 3100. With a
    // cost price of 300 it would be 11 * 300 = 3300.
    const double cashSaleCost =
        cashSaleQty * sync.record("prd-2").value_or(SyncStandIn::Record{}).body.value(u"costPrice"_s).toDouble(3100 / cashSaleQty);
    // Debits equal credits in every entry, and nothing here checks it, so change both sides
    // together. In je-d3, 18000 is balanced by 8000 from cash and 10000 from the bank; in je-d5
    // the sale (4250) and the cost of the goods each balance on their own.
    const std::vector<Entry> entries = {
        {"je-d1", "JE-00001", 40, u"Owner's opening capital", "posted", nullptr, {{"acc-1121", 500000, 0}, {"acc-3100", 0, 500000}}},
        {"je-d2", "JE-00002", 30, u"Shop rent for the month", "posted", nullptr, {{"acc-5200", 25000, 0}, {"acc-1110", 0, 25000}}},
        {"je-d3", "JE-00003", 21, u"Shelves bought for the front room", "posted", nullptr,
            {{"acc-1500", 18000, 0}, {"acc-1110", 0, 8000}, {"acc-1121", 0, 10000}}},
        {"je-d4", "JE-00004", 14, u"Cash banked", "voided", nullptr, {{"acc-1121", 30000, 0}, {"acc-1110", 0, 30000}}},
        // A cash sale: money in the till, so the receivable holds only what a customer owes.
        {"je-d5", "JE-00005", 9, u"Sale INV-NB-1001", "posted", "invoice",
            {{"acc-1110", 4250, 0}, {"acc-4100", 0, 4250}, {"acc-5100", cashSaleCost, 0}, {"acc-1300", 0, cashSaleCost}}},
        // (The bills post their own entries: no entry here repeats one.)
        {"je-d7", "JE-00006", 3, u"Staff salaries (advance)", "posted", nullptr, {{"acc-5300", 12000, 0}, {"acc-1130", 0, 12000}}},
        {"je-d8", "JE-00007", 1, u"Electricity bill, to be checked", "draft", nullptr, {{"acc-5400", 3450, 0}, {"acc-1110", 0, 3450}}},
    };
    // Counts on across entries, which keeps line ids unique in the whole ledger: je-d1 has jel-d1
    // and jel-d2, je-d2 has the next two, and je-d3 starts at jel-d5.
    int lineNo = 0;
    for (const Entry& e : entries) {
        QJsonArray lines;
        for (const Line& l : e.lines) {
            // An optional result: for an account id that is not in the chart, the line is still
            // written, with a null code and name.
            const auto account = sync.record(l.account);
            lines.append(QJsonObject{{u"id"_s, u"jel-d%1"_s.arg(++lineNo)}, {u"accountId"_s, QString::fromLatin1(l.account)},
                {u"account"_s, QJsonObject{{u"id"_s, QString::fromLatin1(l.account)},
                                   {u"code"_s, account ? account->body.value(u"code"_s) : QJsonValue()},
                                   {u"name"_s, account ? account->body.value(u"name"_s) : QJsonValue()}}},
                {u"debitAmount"_s, l.debit}, {u"creditAmount"_s, l.credit}});
        }
        // The line array is complete by now and is stored inside the entry, not as records of its
        // own.
        QJsonObject body{{u"entryNumber"_s, QString::fromLatin1(e.number)},
            {u"entryDate"_s, today.addDays(-e.daysAgo).toString(Qt::ISODate)}, {u"description"_s, QString::fromUtf16(e.description)},
            {u"status"_s, QString::fromLatin1(e.status)}, {u"lines"_s, lines}};
        // A manual entry has no referenceType key; of the entries above only je-d5 gets one.
        if (e.referenceType)
            body.insert(u"referenceType"_s, QString::fromLatin1(e.referenceType));
        // The sale names its goods with the same quantity that priced them above, so the stock
        // that leaves and the cost that leaves Inventory stay in step. The _L1 comparison looks at
        // the text, not the pointer.
        if (QLatin1String(e.id) == "je-d5"_L1)
            body.insert(u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-2"_s}, {u"quantity"_s, cashSaleQty}}});
        sync.seedRecord("/accounting/journal-entries", e.id, body);
        sync.logLedgerRecord(e.id);
    }

    // Payments recorded on the payment screens: two collections and one supplier payment.
    struct Payment {
        const char* id;
        const char* number;
        const char* type;
        const char* contact;
        int daysAgo;
        // Positive in both directions; the type says whether money came in or went out.
        double amount;
        const char* method;
    };
    // The contact has to suit the type: receipts name a customer (cus-), the payment a supplier
    // (sup-).
    const Payment payments[] = {
        {"pay-d1", "PAY-D0001", "receipt", "cus-4", 5, 1500, "cash"},
        {"pay-d2", "PAY-D0002", "receipt", "cus-7", 2, 800, "bkash"},
        {"pay-d3", "PAY-D0003", "payment", "sup-3", 4, 2000, "bank_transfer"},
    };
    // All three are stored as confirmed. The date is worked out as for the entries: pay-d1 falls
    // five days before today.
    for (const Payment& p : payments)
        sync.seedWrite("/accounting/payments", p.id,
            QJsonObject{{u"paymentNumber"_s, QString::fromLatin1(p.number)}, {u"paymentType"_s, QString::fromLatin1(p.type)},
                {u"contactId"_s, QString::fromLatin1(p.contact)}, {u"paymentDate"_s, today.addDays(-p.daysAgo).toString(Qt::ISODate)},
                {u"amount"_s, p.amount}, {u"paymentMethod"_s, QString::fromLatin1(p.method)}, {u"status"_s, u"confirmed"_s}});
}

} // namespace brovan::test
