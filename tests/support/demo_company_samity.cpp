// The demo company's samity: two branches with their centres, savings and loan schemes,
// members (one who left), savings accounts with this month's deposits and withdrawals,
// and loans in each state with a disbursed one's schedule and collections.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void DemoCompany::seedSamity(SyncStandIn& sync, QDate today)
{
    // A positive count goes into the past: day(75) is 75 days before today. Dates that lie ahead
    // are built with addDays directly.
    const auto day = [today](int back) { return today.addDays(-back).toString(Qt::ISODate); };
    sync.seedWrite("/samity/branches", "sb-1", QJsonObject{{u"code"_s, u"BR-01"_s}, {u"name"_s, u"Mirpur"_s},
        {u"nameBn"_s, u"মিরপুর"_s}, {u"address"_s, u"Mirpur 10, Dhaka"_s}, {u"phone"_s, u"01711-300001"_s}, {u"isActive"_s, true}});
    // Address and phone are left out, unlike in sb-1, so a branch without these keys is covered
    // too.
    sync.seedWrite("/samity/branches", "sb-2", QJsonObject{{u"code"_s, u"BR-02"_s}, {u"name"_s, u"Savar"_s},
        {u"nameBn"_s, u"সাভার"_s}, {u"isActive"_s, true}});
    sync.seedWrite("/samity/centers", "sc-1", QJsonObject{{u"code"_s, u"CT-01"_s}, {u"branchId"_s, u"sb-1"_s},
        {u"name"_s, u"Pallabi Mohila Kendra"_s}, {u"meetingDay"_s, 0}, {u"isActive"_s, true}});
    sync.seedWrite("/samity/centers", "sc-2", QJsonObject{{u"code"_s, u"CT-02"_s}, {u"branchId"_s, u"sb-1"_s},
        {u"name"_s, u"Kalshi Kendra"_s}, {u"meetingDay"_s, 2}, {u"isActive"_s, true}});
    sync.seedWrite("/samity/centers", "sc-3", QJsonObject{{u"code"_s, u"CT-03"_s}, {u"branchId"_s, u"sb-2"_s},
        {u"name"_s, u"Hemayetpur Kendra"_s}, {u"meetingDay"_s, 4}, {u"isActive"_s, true}});
    sync.seedWrite("/samity/savings/schemes", "ss-1", QJsonObject{{u"name"_s, u"General savings"_s}, {u"type"_s, u"regular"_s},
        {u"interestRate"_s, 6}, {u"interestInterval"_s, u"yearly"_s}, {u"minBalance"_s, 100}, {u"isActive"_s, true}});
    // The accounts loop compares against the id ss-2 to decide who gets a maturity date, so a new
    // id here has to be carried over there.
    sync.seedWrite("/samity/savings/schemes", "ss-2", QJsonObject{{u"name"_s, u"Monthly DPS"_s}, {u"type"_s, u"dps"_s},
        {u"interestRate"_s, 8.5}, {u"interestInterval"_s, u"maturity"_s}, {u"termMonths"_s, 36}, {u"isActive"_s, true}});
    sync.seedWrite("/samity/loans/schemes", "ls-1", QJsonObject{{u"name"_s, u"Small business loan"_s},
        {u"interestMethod"_s, u"flat"_s}, {u"interestRate"_s, 1}, {u"serviceChargePct"_s, 1}, {u"defaultTerm"_s, 12},
        {u"installmentType"_s, u"monthly"_s}, {u"isActive"_s, true}});
    // None of the loans below uses this scheme; all three point at ls-1.
    sync.seedWrite("/samity/loans/schemes", "ls-2", QJsonObject{{u"name"_s, u"Weekly group loan"_s},
        {u"interestMethod"_s, u"reducing"_s}, {u"interestRate"_s, 24.5}, {u"defaultTerm"_s, 46}, {u"installmentType"_s, u"weekly"_s},
        {u"gracePeriods"_s, 2}, {u"isActive"_s, true}});
    // Ids are plain char strings, passed on as they are or through fromLatin1, so they must stay
    // Latin-1. The other texts are zero-terminated UTF-16 for fromUtf16.
    struct Member {
        const char* id;
        const char16_t* code;
        const char16_t* name;
        const char16_t* mobile;
        const char* center;
        const char* branch;
        const char16_t* status;
    };
    const Member members[] = {
        {"sm-1", u"M-0001", u"Ayesha Begum", u"01711-400001", "sc-1", "sb-1", u"active"},
        {"sm-2", u"M-0002", u"Rokeya Khatun", u"01711-400002", "sc-1", "sb-1", u"active"},
        {"sm-3", u"M-0003", u"Salma Akter", u"01711-400003", "sc-2", "sb-1", u"active"},
        {"sm-4", u"M-0004", u"Nasima Parvin", u"01711-400004", "sc-3", "sb-2", u"active"},
        {"sm-5", u"M-0005", u"Hasina Bibi", u"", "sc-3", "sb-2", u"left"},
    };
    for (const Member& m : members) {
        QJsonObject row{{u"memberCode"_s, QString::fromUtf16(m.code)}, {u"name"_s, QString::fromUtf16(m.name)},
            {u"memberType"_s, u"general"_s}, {u"joinDate"_s, day(300)}, {u"status"_s, QString::fromUtf16(m.status)},
            {u"shareAmount"_s, 500}, {u"centerId"_s, QString::fromLatin1(m.center)}, {u"branchId"_s, QString::fromLatin1(m.branch)},
            {u"nomineeName"_s, u"Abdul Karim"_s}, {u"nomineeRelation"_s, u"husband"_s}};
        // An empty number leaves the key out altogether instead of storing an empty string; sm-5,
        // the member who left, is the one row this applies to.
        if (*m.mobile)
            row.insert(u"mobile"_s, QString::fromUtf16(m.mobile));
        sync.seedWrite("/samity/members", m.id, row);
    }
    struct Account {
        const char* id;
        const char16_t* number;
        const char* member;
        const char* scheme;
        // Written both as the opening deposit and as the first balance.
        double opening;
        const char16_t* status;
    };
    const Account accounts[] = {
        {"sa-1", u"SA-00001", "sm-1", "ss-1", 1500, u"active"},
        {"sa-2", u"SA-00002", "sm-2", "ss-2", 500, u"active"},
        {"sa-3", u"SA-00003", "sm-3", "ss-1", 800, u"active"},
        {"sa-4", u"SA-00004", "sm-5", "ss-1", 0, u"closed"},
    };
    // The scheme is compared through std::string because == on two char pointers would compare
    // addresses, not text. Only sa-2 matches and matures 20 days from today; the other accounts
    // carry the key with an empty string.
    for (const Account& a : accounts)
        sync.seedWrite("/samity/savings/accounts", a.id,
            QJsonObject{{u"accountNo"_s, QString::fromUtf16(a.number)}, {u"memberId"_s, QString::fromLatin1(a.member)},
                {u"schemeId"_s, QString::fromLatin1(a.scheme)}, {u"balance"_s, a.opening}, {u"openingDeposit"_s, a.opening},
                {u"status"_s, QString::fromUtf16(a.status)},
                {u"openedDate"_s, day(200)}, {u"maturityDate"_s, a.scheme == std::string("ss-2") ? today.addDays(20).toString(Qt::ISODate) : QString()}});
    // This month's entries: the balances follow them as the server keeps them.
    struct Entry {
        const char* id;
        const char* account;
        const char* member;
        const char16_t* type;
        // Positive for withdrawals too; the type tells the direction.
        double amount;
        // The running balance, worked out by hand in date order. For sa-1: 1500 + 500 = 2000, +
        // 250 = 2250, - 400 = 1850.
        double after;
        int back;
    };
    const Entry entries[] = {
        {"st-1", "sa-1", "sm-1", u"deposit", 500, 2000, 20}, {"st-2", "sa-1", "sm-1", u"deposit", 250, 2250, 13},
        {"st-3", "sa-1", "sm-1", u"withdraw", 400, 1850, 6}, {"st-4", "sa-2", "sm-2", u"deposit", 500, 1000, 15},
        {"st-5", "sa-3", "sm-3", u"deposit", 200, 1000, 3},
    };
    for (const Entry& e : entries)
        sync.seedWrite("/samity/savings/transactions", e.id,
            QJsonObject{{u"accountId"_s, QString::fromLatin1(e.account)}, {u"memberId"_s, QString::fromLatin1(e.member)},
                {u"type"_s, QString::fromUtf16(e.type)}, {u"amount"_s, e.amount}, {u"balanceAfter"_s, e.after},
                {u"txnDate"_s, day(e.back)}, {u"centerId"_s, u"sc-1"_s}});
    // Each figure must equal the last balance after an entry of that account. The closed sa-4 has
    // no entries and keeps its 0, so it is not listed.
    const std::pair<const char*, double> balances[] = {{"sa-1", 1850}, {"sa-2", 1000}, {"sa-3", 1000}};
    for (const auto& [id, balance] : balances) {
        // The record is dereferenced unchecked, so the accounts must have been seeded by now.
        // Working on a copy of the body carries the account's other keys into the second write.
        QJsonObject a = sync.record(id)->body;
        a.insert(u"balance"_s, balance);
        sync.seedWrite("/samity/savings/accounts", id, a);
    }
    // Loans: one disbursed with its schedule and two collections, one pending, one approved.
    // Flat rates are per month: 1 % on 12,000 for 12 months is the 1,440 of interest.
    sync.seedWrite("/samity/loans/apply", "sl-1", QJsonObject{{u"loanNo"_s, u"LN-00001"_s}, {u"memberId"_s, u"sm-1"_s},
        {u"schemeId"_s, u"ls-1"_s}, {u"centerId"_s, u"sc-1"_s}, {u"principal"_s, 12000}, {u"interestMethod"_s, u"flat"_s},
        {u"interestRate"_s, 1}, {u"serviceCharge"_s, 120}, {u"term"_s, 12}, {u"installmentType"_s, u"monthly"_s},
        {u"status"_s, u"disbursed"_s}, {u"applicationDate"_s, day(75)}, {u"approvedDate"_s, day(70)}, {u"disbursedDate"_s, day(65)},
        {u"totalInterest"_s, 1440}, {u"totalPayable"_s, 13440}, {u"totalCollected"_s, 2240}, {u"totalDue"_s, 11200}});
    // A pending loan has no loan number or approval date yet, and its interest and totals are 0 in
    // spite of the principal of 8,000.
    sync.seedWrite("/samity/loans/apply", "sl-2", QJsonObject{{u"memberId"_s, u"sm-3"_s}, {u"schemeId"_s, u"ls-1"_s},
        {u"centerId"_s, u"sc-2"_s}, {u"principal"_s, 8000}, {u"interestRate"_s, 1}, {u"term"_s, 10}, {u"status"_s, u"pending"_s},
        {u"applicationDate"_s, day(2)}, {u"totalInterest"_s, 0}, {u"totalPayable"_s, 0}, {u"totalCollected"_s, 0}, {u"totalDue"_s, 0}});
    // Approved but not paid out: it has a number and an approval date, but no disbursement date
    // and no totals.
    sync.seedWrite("/samity/loans/apply", "sl-3", QJsonObject{{u"loanNo"_s, u"LN-00002"_s}, {u"memberId"_s, u"sm-4"_s},
        {u"schemeId"_s, u"ls-1"_s}, {u"centerId"_s, u"sc-3"_s}, {u"principal"_s, 15000}, {u"interestRate"_s, 1}, {u"term"_s, 12},
        {u"status"_s, u"approved"_s}, {u"applicationDate"_s, day(9)}, {u"approvedDate"_s, day(5)}});
    // Twelve rows of 1,000 principal and 120 interest add up to the 12,000 and 1,440 of sl-1. Due
    // dates count whole months from the disbursement 65 days ago, each from that same day, so a
    // short month does not shift the later ones. The second falls 3 to 6 days before today and the
    // third 24 to 27 days after, so with two paid nothing is overdue. These rows go straight into
    // a table, hence the snake_case keys.
    for (int n = 1; n <= 12; ++n) {
        const std::string id = "si-" + std::to_string(n);
        sync.putRow("samity_loan_installments", id,
            QJsonObject{{u"loan_id"_s, u"sl-1"_s}, {u"installment_no"_s, n}, {u"due_date"_s, today.addDays(-65).addMonths(n).toString(Qt::ISODate)},
                {u"amount"_s, 1120}, {u"principal_component"_s, 1000}, {u"interest_component"_s, 120}, {u"paid_amount"_s, n <= 2 ? 1120 : 0}, {u"status"_s, n <= 2 ? u"paid"_s : u"pending"_s},
                {u"is_grace_period"_s, false}});
    }
    // The collections lie 35 and 5 days back, close to the first two due dates. Together they make
    // the 2,240 collected on sl-1, which leaves 11,200 of 13,440 due.
    for (int n = 1; n <= 2; ++n)
        sync.seedWrite("/samity/loans/collect", "sk-" + std::to_string(n),
            QJsonObject{{u"loanId"_s, u"sl-1"_s}, {u"memberId"_s, u"sm-1"_s}, {u"amount"_s, 1120}, {u"txnDate"_s, day(65 - 30 * n)},
                {u"centerId"_s, u"sc-1"_s}});
}

} // namespace brovan::test
