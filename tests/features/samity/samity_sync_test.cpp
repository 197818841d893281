// The samity's records made offline reach the server parents first, each once, and
// come home on another device; the server's rows do not undo what is still unsent here.
#include "samity_test_env.h"

#include "core/l10n/localization.h"
#include "core/sync/push/push_rules.h"
#include "features/samity/data/samity_catalog.h"
#include "features/samity/data/samity_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_sync_test {

using test::SamityTest;
using test::wait;

// Builds 10:00 on day d of March 2026, so that records made on fixed days keep a known order. d
// must be 1 to 31, because QDate is invalid outside that and the whole QDateTime would be invalid
// too.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 3, d), QTime(10, 0));
}

using SamitySyncTest = SamityTest;

// Follows one chain of records through its whole life: reference data, offline entries, push,
// server decisions, pull, and a pull on a second device. The steps depend on each other, since
// each child needs its parent's server id, and that id exists here once the parent has been
// pushed.
TEST_F(SamitySyncTest, OfflineRecordsGoParentsFirstAndArriveWholeOnTheOtherDevice)
{
    // Reference data comes from the server side (another device set it up).
    const qint64 branch = wait(reference().createBranch(u"Mirpur"_s, u"মিরপুর"_s, u" "_s, std::nullopt));
    // The scheme's name and, later, its server id are both handed to openAccount. The name is what
    // the second device is checked for at the end.
    const qint64 scheme = wait(reference().createSavingsScheme(u"Regular"_s, u"regular"_s, 6, u"yearly"_s, 100, std::nullopt));
    wait(reference().createLoanScheme(u"General"_s, u"flat"_s, 12, 1, 12, u"monthly"_s, 0));
    // Whole objects are compared, so an extra key fails the test. The blank third argument and the
    // absent fourth must be left out of the payload, not sent as empty text or null.
    EXPECT_EQ(payloadOf(queue().at(0)), (QJsonObject{{u"name"_s, u"Mirpur"_s}, {u"nameBn"_s, u"মিরপুর"_s}}));
    pushAll();
    // createCenter takes the branch's server id, not its local one, so the branch has to be pushed
    // and its id read back before the centre can be made.
    const QString branchSid = remoteOf(u"samity_branches"_s, branch);
    ASSERT_FALSE(branchSid.isEmpty());
    const qint64 center = wait(reference().createCenter(branchSid, u"Centre 1"_s, 0));
    pushAll();
    const QString centerSid = remoteOf(u"samity_centers"_s, center);
    const QString schemeSid = remoteOf(u"samity_savings_schemes"_s, scheme);

    // Offline: a member, an account, a deposit and a withdrawal, a loan application.
    const qint64 member = enrol(u"Ayesha"_s, branchSid, centerSid);
    // The account refers to its member by local id, because the member has not been pushed and has
    // no server id yet, while the scheme is already known by its server id.
    const qint64 account = wait(savings().openAccount(member, day(2), u"Regular"_s, schemeSid, 500));
    // 250.005 tests the rounding to two decimals: the deposit counts as 250.01. The note is two
    // spaces and must be treated as no note at all.
    wait(savings().recordTransaction(account, u"deposit"_s, 250.005, day(3), u"  "_s));
    wait(savings().recordTransaction(account, u"withdraw"_s, 100, day(4), u"school fee"_s));
    SamityLoanInput loan;
    loan.memberId = member;
    loan.centerRemoteId = centerSid;
    loan.principal = 10000;
    loan.interestRate = 1; // a month, flat: 1,000 over the ten months
    loan.serviceChargePct = 1.5;
    loan.term = 10;
    loan.applicationDate = day(5);
    const qint64 loanId = wait(loans().applyForLoan(loan));
    // 500 opening + 250.01 deposited - 100 withdrawn = 650.01, worked out on this device before
    // anything is sent.
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts WHERE id = ?"_s, {account}), 650.01);
    // 1.5 percent of the 10,000 principal is 150.
    EXPECT_DOUBLE_EQ(real(u"SELECT service_charge FROM samity_loans WHERE id = ?"_s, {loanId}), 150);

    // Nothing knows the member yet: the account waits with its label.
    auto q = unsent();
    // Five entries in the order they were made: member, account, deposit, withdrawal, loan
    // application. The indexes below rely on this order, so q[1] is the account and q[2] the
    // deposit.
    ASSERT_EQ(q.size(), 5u);
    EXPECT_FALSE(payloadOf(q[1]).contains(u"memberId"_s));
    EXPECT_FALSE(payloadOf(q[2]).contains(u"accountId"_s));
    EXPECT_FALSE(payloadOf(q[2]).contains(u"notes"_s));

    // Sending has to go parents first here: the member's answer supplies the memberId the account
    // lacked, and the account's answer supplies the accountId for its two transactions. The checks
    // below look for these ids in what the server stored.
    pushAll();
    EXPECT_TRUE(unsent().empty());
    const QString memberSid = remoteOf(u"samity_members"_s, member);
    const auto accounts = standIn.records("/samity/savings/accounts");
    // Asserted rather than expected, because accounts[0] is read next and would be out of range on
    // an empty list.
    ASSERT_EQ(accounts.size(), 1u);
    EXPECT_EQ(accounts[0].body.value(u"memberId"_s).toString(), memberSid);
    EXPECT_EQ(accounts[0].body.value(u"openingDeposit"_s).toDouble(), 500);
    const auto txns = standIn.records("/samity/savings/transactions");
    ASSERT_EQ(txns.size(), 2u);
    for (const auto& t : txns) {
        EXPECT_EQ(t.body.value(u"accountId"_s).toString().toStdString(), accounts[0].id);
        EXPECT_FALSE(t.body.value(u"clientRequestId"_s).toString().isEmpty());
    }
    EXPECT_EQ(standIn.records("/samity/loans/apply").at(0).body.value(u"memberId"_s).toString(), memberSid);

    // The server approves and disburses; a collection is taken here offline and pushed.
    const std::string loanSid = remoteOf(u"samity_loans"_s, loanId).toStdString();
    // The member code and account number are given by the server, so they appear here after a
    // pull. The pull must also leave the balance at 650.01, with no transaction counted twice.
    pullAll();
    EXPECT_EQ(value(u"SELECT member_code FROM samity_members"_s).toString(), u"M-0001"_s);
    EXPECT_EQ(value(u"SELECT account_no FROM samity_savings_accounts"_s).toString(), u"SA-00001"_s);
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 650.01);
    // Approval and disbursement go straight to the server with the loan's server id and do not
    // pass through the queue. This device learns of them from the next pull.
    wait(SamityLoanActionApi().approve(QString::fromStdString(loanSid)));
    wait(SamityLoanActionApi().disburse(QString::fromStdString(loanSid), QDate(2026, 3, 6)));
    pullAll();
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"disbursed"_s);
    // One instalment for each month of the term. The total due is 10,000 plus 1 percent a month
    // for ten months, 1,000, which makes 11,000.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_loan_installments"_s), 10);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans"_s), 11000);
    // This collection is queued like the other offline records. It takes 1,100 of the 11,000, so
    // 9,900 stays due, the figure checked on the second device.
    wait(loans().collect(loanId, 1100, 0, day(7), centerSid, std::nullopt));
    pushAll();
    EXPECT_EQ(standIn.records("/samity/loans/collect").size(), 1u);

    // The other device gets it all, once each.
    makeSecondDevice();
    // An absent message means the pull ended without an error. It is asserted because every count
    // below depends on that pull.
    ASSERT_EQ(wait(serviceB->pullFromServer()).message, std::nullopt);
    auto countB = [this](const QString& sql) { return wait(dbB->scalar(sql)).toLongLong(); };
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_branches"_s), 1);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_centers WHERE branch_remote_id IS NOT NULL"_s), 1);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_members WHERE member_code = 'M-0001'"_s), 1);
    // The join goes through the second device's own local ids. A row that arrived with an
    // unresolved or foreign member_id would not join, and the count would be 0, so this checks the
    // link as well as the arrival. The joins below do the same.
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_savings_accounts a JOIN samity_members m ON m.id = a.member_id "
                     u"WHERE a.balance = 650.01 AND a.scheme_name = 'Regular'"_s),
        1);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_savings_transactions t JOIN samity_savings_accounts a ON a.id = t.account_id"_s), 2);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_loans WHERE total_due = 9900 AND total_collected = 1100"_s), 1);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_loan_installments i JOIN samity_loans l ON l.id = i.loan_id"_s), 10);
    EXPECT_EQ(countB(u"SELECT COUNT(*) FROM samity_loan_collections c JOIN samity_loans l ON l.id = c.loan_id"_s), 1);
}

// The server stores the deposit but the answer is lost, so this device must send the entry again
// without knowing it succeeded. The test checks both sides: one record on the server, and one row
// with an unchanged balance here.
TEST_F(SamitySyncTest, ADepositWhoseAnswerIsLostAfterTheServerCommittedIsStoredOnce)
{
    const qint64 member = enrol(u"Rina"_s);
    const qint64 account = wait(savings().openAccount(member, day(2), std::nullopt, std::nullopt, 100));
    // Clears the queue of the member and the account, so that the deposit is the one entry left
    // when the fault is set.
    pushAll();
    wait(savings().recordTransaction(account, u"deposit"_s, 40, day(3), std::nullopt));
    test::SyncStandIn::Fault drop;
    drop.method = "POST";
    drop.pathPrefix = "/samity/savings/transactions";
    // The write is kept and just the reply is lost. A fault that failed before storing would not
    // test for a duplicate.
    drop.dropAfterCommit = true;
    standIn.inject(drop);
    pushAll();
    platform->clock->advanceSecs(400); // past the back-off
    push(true);
    // The same entry has now been sent twice, and the second sending must not add a second record.
    EXPECT_EQ(standIn.records("/samity/savings/transactions").size(), 1u);
    pullAll();
    // The pulled transaction has to be matched to the row already made here. Were it inserted
    // beside it, the count would be 2. The balance is 100 + 40 = 140.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM samity_savings_transactions"_s), 1);
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 140);
    EXPECT_TRUE(unsent().empty());
}

// Fills a server record with many fields, loads it here, and edits one. The update must carry the
// difference between the loaded and the edited member, since sending the whole form could
// overwrite or blank fields on the server.
TEST_F(SamitySyncTest, AnEditOfAMemberChangesThatFieldAloneOnTheServer)
{
    const qint64 member = enrol(u"Salma"_s);
    pushAll();
    const std::string sid = remoteOf(u"samity_members"_s, member).toStdString();
    // The server's record with every field set (another device filled them).
    QJsonObject full = standIn.record(sid)->body;
    for (const auto& [k, v] : std::vector<std::pair<QString, QJsonValue>>{{u"nid"_s, u"1990123"_s}, {u"address"_s, u"Mirpur 10"_s},
             {u"nomineeName"_s, u"Karim"_s}, {u"nomineeNid"_s, u"1980456"_s}, {u"nomineeRelation"_s, u"husband"_s},
             {u"memberType"_s, u"share"_s}, {u"shareAmount"_s, 500}, {u"branchId"_s, u"br-1"_s}, {u"centerId"_s, u"ct-1"_s},
             {u"photoUrl"_s, u"https://img/1.jpg"_s}})
        full.insert(k, v);
    standIn.seedRecord("/samity/members", sid, full);
    QJsonObject row;
    for (auto it = full.begin(); it != full.end(); ++it)
        row.insert(test::SyncStandIn::snakeKey(it.key()), it.value());
    standIn.putRow("samity_members", sid, row);
    pullAll();
    const SamityMember loaded = wait(database->selectOne(SamityMembersTable(), u"WHERE id = ?"_s, {member}));
    // Proves the filled fields did arrive. Without this the edit would start from an emptier
    // member and the final comparison would show less than it claims.
    ASSERT_EQ(loaded.nomineeName, std::optional<QString>(u"Karim"_s));

    // Opening and saving unchanged queues nothing.
    EXPECT_TRUE(wait(members().updateMember(loaded, loaded)));
    EXPECT_TRUE(unsent().empty());

    // The edit starts as a copy of the loaded member, so the mobile number is the sole difference
    // updateMember can find.
    SamityMember edited = loaded;
    edited.mobile = u"01999000000"_s;
    EXPECT_TRUE(wait(members().updateMember(loaded, edited)));
    ASSERT_EQ(unsent().size(), 1u);
    // Taken just before the push, so that the comparison afterwards shows the effect of this one
    // entry.
    const QJsonObject before = standIn.record(sid)->body;
    pushAll();
    const QJsonObject after = standIn.record(sid)->body;
    // The list must hold mobile and nothing else. A nominee, share or photo field in it would mean
    // the update touched data the user did not change.
    EXPECT_EQ(test::differingKeys(before, after), (QStringList{u"mobile"_s}));
}

// An edit made before the creation is sent is folded into the queued CREATE. Once that CREATE is
// on its way its payload can no longer be changed, so the edit needs an entry of its own.
TEST_F(SamitySyncTest, AnEditWhileTheCreationIsUnsentRidesOnItAndOneOnItsWayWaitsForTheServerId)
{
    const qint64 member = enrol(u"Nasrin"_s);
    SamityMember loaded = wait(database->selectOne(SamityMembersTable(), u"WHERE id = ?"_s, {member}));
    SamityMember edited = loaded;
    edited.name = u"Nasrin Akter"_s;
    wait(members().updateMember(loaded, edited));
    auto q = unsent();
    // Still one entry after the edit, still a CREATE, and its payload now has the new name.
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].operation, u"CREATE"_s);
    EXPECT_EQ(payloadOf(q[0]).value(u"name"_s).toString(), u"Nasrin Akter"_s);

    // The CREATE has been sent (its answer not back yet): the edit is an UPDATE that
    // waits, never a second CREATE.
    run(u"UPDATE sync_queues SET status = 'syncing' WHERE entity_type = 'SamityMember'"_s);
    // Read again so that the starting point is the stored row, which already has the first edit's
    // name.
    loaded = wait(database->selectOne(SamityMembersTable(), u"WHERE id = ?"_s, {member}));
    edited = loaded;
    edited.address = u"Uttara"_s;
    wait(members().updateMember(loaded, edited));
    // The CREATE on its way stays as the single creation, as a second one could make the member
    // twice on the server. The address goes into one separate UPDATE.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'SamityMember' AND operation = 'CREATE'"_s), 1);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'SamityMember' AND operation = 'UPDATE'"_s), 1);
}

// Runs one server row against a local member once for each queue status, and checks whether the
// local name survives.
TEST_F(SamitySyncTest, ServerRowsLeaveAMemberWithAnUnsentEntryAlone)
{
    // The status of the member's queue entry, and whether an entry in that status keeps the
    // server's row from replacing the local one.
    struct Case {
        const char* status;
        bool holds;
    };
    for (const Case& k : {Case{"pending", true}, Case{"syncing", true}, Case{"failed", true}, Case{"synced", false},
             Case{"rejected", false}}) {
        // Both tables are emptied for each case, since the member is inserted with the fixed id 7
        // and an entry left from the case before would affect the result.
        run(u"DELETE FROM samity_members"_s);
        run(u"DELETE FROM sync_queues"_s);
        run(u"INSERT INTO samity_members (id, remote_id, name, is_synced) VALUES (7, 'm-7', 'Local', 1)"_s);
        // The entry points to the member through local_id 7. is_synced is 1 for the synced case
        // alone, so the rejected case has 0 and still must not hold the row: the decision cannot
        // rest on is_synced by itself.
        run(u"INSERT INTO sync_queues (entity_type, operation, local_id, payload, status, is_synced, created_at) "
            u"VALUES ('SamityMember', 'UPDATE', 7, '{}', ?, ?, 0)"_s,
            {QString::fromLatin1(k.status), QString::fromLatin1(k.status) == u"synced"_s ? 1 : 0});
        apply(u"samity_members"_s, u"U"_s, u"m-7"_s, {{u"id"_s, u"m-7"_s}, {u"name"_s, u"Server"_s}});
        // The status is added to the failure message, because all the cases share this line.
        EXPECT_EQ(value(u"SELECT name FROM samity_members WHERE id = 7"_s).toString(), k.holds ? u"Local"_s : u"Server"_s)
            << k.status;
    }
}

// While a deposit is unsent, the server's row is merged by field: the balance stays local and the
// rest is taken over. After the push the same row is applied in full.
TEST_F(SamitySyncTest, AnUnsentDepositKeepsTheLocalBalanceAgainstAnOlderServerRow)
{
    const qint64 member = enrol(u"Mita"_s);
    const qint64 account = wait(savings().openAccount(member, day(2), std::nullopt, std::nullopt, 100));
    // The member and the account must be on the server first. Their ids are needed to build the
    // server's row, and the deposit made next is then the one unsent entry.
    pushAll();
    const QString sid = remoteOf(u"samity_savings_accounts"_s, account);
    const QString memberSid = remoteOf(u"samity_members"_s, member);
    wait(savings().recordTransaction(account, u"deposit"_s, 50, day(3), std::nullopt));
    // The account as the server knew it before the deposit: balance 100 against 150 here. The new
    // account number shows whether the row's other fields still come in.
    const QJsonObject older{{u"id"_s, sid}, {u"memberId"_s, memberSid}, {u"balance"_s, 100}, {u"accountNo"_s, u"SA-9"_s}};
    apply(u"samity_savings_accounts"_s, u"U"_s, sid, older);
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 150);
    EXPECT_EQ(value(u"SELECT account_no FROM samity_savings_accounts"_s).toString(), u"SA-9"_s);
    // A withdrawal is checked against 150, the balance that is really there.
    wait(savings().recordTransaction(account, u"withdraw"_s, 150, day(4), std::nullopt));
    // 150 - 150 = 0. Had the older row put the balance back to 100, this withdrawal would have
    // been more than the account held.
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 0);
    pushAll();
    apply(u"samity_savings_accounts"_s, u"U"_s, sid, older);
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 100); // nothing unsent: the server's
}

// The same rule for a loan: an unsent collection holds the status and the collected and due
// totals, while other fields follow the server.
TEST_F(SamitySyncTest, AnUnsentCollectionKeepsTheLoanTotalsAgainstAnOlderServerRow)
{
    // Rows are inserted directly, with server ids, so nothing is queued for them and the
    // collection below is the one unsent entry.
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (1, 'm-1', 'Rina')"_s);
    run(u"INSERT INTO samity_loans (id, remote_id, member_id, loan_no, principal, status, total_payable, "
        u"total_collected, total_due) VALUES (1, 'l-1', 1, 'LN-1', 1000, 'disbursed', 1100, 0, 1100)"_s);
    // The last instalment is taken here: the loan closes at once.
    wait(loans().collect(1, 1100, 0, day(3), std::nullopt, std::nullopt));
    // Collecting 1,100 of 1,100 leaves 0 due, which closes the loan here before the server has
    // heard of it.
    ASSERT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"closed"_s);
    const QJsonObject older{{u"id"_s, u"l-1"_s}, {u"memberId"_s, u"m-1"_s}, {u"loanNo"_s, u"LN-1A"_s}, {u"principal"_s, 1000},
        {u"status"_s, u"disbursed"_s}, {u"totalPayable"_s, 1100}, {u"totalCollected"_s, 0}, {u"totalDue"_s, 1100}};
    apply(u"samity_loans"_s, u"U"_s, u"l-1"_s, older);
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"closed"_s);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_collected FROM samity_loans"_s), 1100);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans"_s), 0);
    EXPECT_EQ(value(u"SELECT loan_no FROM samity_loans"_s).toString(), u"LN-1A"_s); // the rest is the server's
    // Once the collection has gone, the server's figures are the truth again.
    run(u"UPDATE sync_queues SET is_synced = 1, status = 'synced'"_s);
    // The very same row as before now wins, so the difference comes from the queue entry's state
    // and not from the data.
    apply(u"samity_loans"_s, u"U"_s, u"l-1"_s, older);
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"disbursed"_s);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans"_s), 1100);
}

// A collection or a withdrawal the server refused for good will never count there: the
// loan's and the account's figures are the server's again at the next pull (device B
// no longer shows a loan closed with nothing due while the server holds 500 due).
TEST_F(SamitySyncTest, ARefusedCollectionOrWithdrawalNoLongerHoldsTheServersFigures)
{
    // The loan starts with 600 of 1,100 collected and 500 due, the account with 40. Both entries
    // below take everything that is left.
    run(u"INSERT INTO samity_members (id, remote_id, name) VALUES (1, 'm-1', 'Rina')"_s);
    run(u"INSERT INTO samity_loans (id, remote_id, member_id, loan_no, principal, status, total_payable, "
        u"total_collected, total_due) VALUES (1, 'l-1', 1, 'LN-1', 1000, 'disbursed', 1100, 600, 500)"_s);
    run(u"INSERT INTO samity_savings_accounts (id, remote_id, member_id, account_no, balance) VALUES (1, 's-1', 1, 'SA-1', 40)"_s);
    wait(loans().collect(1, 500, 0, day(3), std::nullopt, std::nullopt));
    wait(savings().recordTransaction(1, u"withdraw"_s, 40, day(3), std::nullopt));
    ASSERT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"closed"_s);
    // Each path gets its own 422 answer, so both the collection and the withdrawal are refused.
    standIn.inject({"POST", "/samity/loans/collect", 422, QJsonObject{{u"message"_s, u"the loan was rescheduled"_s}}});
    standIn.inject({"POST", "/samity/savings/transactions", 422, QJsonObject{{u"message"_s, u"the account is frozen"_s}}});
    pushAll();
    // A refusal for good is kept as status 'failed' with retry_count at or above
    // PushRules::refusedCount. The status alone cannot tell it from a failure that will be tried
    // again, and that one still holds the local figures.
    ASSERT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE status = 'failed' AND retry_count >= ?"_s,
                  {PushRules::refusedCount}).toInt(), 2);
    apply(u"samity_loans"_s, u"U"_s, u"l-1"_s,
        QJsonObject{{u"id"_s, u"l-1"_s}, {u"memberId"_s, u"m-1"_s}, {u"loanNo"_s, u"LN-1"_s}, {u"principal"_s, 1000},
            {u"status"_s, u"disbursed"_s}, {u"totalPayable"_s, 1100}, {u"totalCollected"_s, 600}, {u"totalDue"_s, 500}});
    apply(u"samity_savings_accounts"_s, u"U"_s, u"s-1"_s,
        QJsonObject{{u"id"_s, u"s-1"_s}, {u"memberId"_s, u"m-1"_s}, {u"balance"_s, 40}, {u"accountNo"_s, u"SA-1"_s}});
    EXPECT_EQ(value(u"SELECT status FROM samity_loans"_s).toString(), u"disbursed"_s);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans"_s), 500);
    EXPECT_DOUBLE_EQ(real(u"SELECT total_collected FROM samity_loans"_s), 600);
    EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts"_s), 40);
}

// Another device took the money first: this device's collection and withdrawal, made
// offline on the figures it had, are refused by the server or left failing until the
// user discards them. The server's changes to the loan and the account came while they
// were unsent and were held back then; the refusal for good, and the discard, read the
// loan (with its schedule) and the account again, so this device shows what the server
// holds, not a loan closed with nothing due.
TEST_F(SamitySyncTest, AnEntryRefusedOrDiscardedAfterAnotherDeviceWentFirstReadsTheServersFiguresAgain)
{
    struct Case {
        const char* name;
        int pushStatus; // 0: the server's own check refuses the entry for good
    };
    const Case cases[] = {{"refused for good", 0}, {"failing for now, then discarded", 503}};
    // Numbers the server ids, such as l-1 and l-2, so the second case works on its own member,
    // loan and account beside those of the first.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string loan = "l-" + std::to_string(++n), account = "s-" + std::to_string(n);
        const QString loanSid = QString::fromStdString(loan), accountSid = QString::fromStdString(account);
        standIn.seedWrite("/samity/members", "m-" + std::to_string(n), QJsonObject{{u"name"_s, u"Rina"_s}});
        const QString member = u"m-"_s + QString::number(n);
        standIn.seedWrite("/samity/loans/apply", loan, QJsonObject{{u"memberId"_s, member}, {u"loanNo"_s, u"LN-"_s + loanSid},
            {u"principal"_s, 1000}, {u"status"_s, u"disbursed"_s}, {u"totalPayable"_s, 1100}, {u"totalCollected"_s, 0},
            {u"totalDue"_s, 1100}});
        // Two instalments of 550, due 2026-04-01 and 2026-05-01, which add up to the 1,100
        // payable. They are put in as rows for the pull to deliver, with snake_case keys.
        for (int i = 1; i <= 2; ++i)
            standIn.putRow("samity_loan_installments", loan + "-i" + std::to_string(i),
                QJsonObject{{u"loan_id"_s, loanSid}, {u"installment_no"_s, i}, {u"due_date"_s, QStringLiteral("2026-0%1-01").arg(3 + i)},
                    {u"amount"_s, 550}, {u"paid_amount"_s, 0}, {u"status"_s, u"pending"_s}, {u"is_grace_period"_s, false}});
        standIn.seedWrite("/samity/savings/accounts", account, QJsonObject{{u"memberId"_s, member},
            {u"accountNo"_s, u"SA-"_s + accountSid}, {u"balance"_s, 40}, {u"status"_s, u"active"_s}});
        ASSERT_EQ(pullAll().message, std::nullopt);
        // The local ids are given when the pull stores the rows, so they are looked up by server
        // id.
        const qint64 loanId = number(u"SELECT id FROM samity_loans WHERE remote_id = ?"_s, {loanSid});
        const qint64 accountId = number(u"SELECT id FROM samity_savings_accounts WHERE remote_id = ?"_s, {accountSid});
        ASSERT_EQ(number(u"SELECT count(*) FROM samity_loan_installments WHERE loan_id = ?"_s, {loanId}), 2);

        // Offline here: the whole due collected, the whole balance withdrawn.
        wait(loans().collect(loanId, 1100, 0, day(3), std::nullopt, std::nullopt));
        wait(savings().recordTransaction(accountId, u"withdraw"_s, 40, day(3), std::nullopt));
        // The other device, first on the server: a part of the due, a part of the balance.
        wait(ApiClient::instance().postData(u"/samity/loans/collect"_s, QJsonObject{{u"loanId"_s, loanSid},
            {u"amount"_s, 468}, {u"txnDate"_s, u"2026-03-02"_s}, {u"clientRequestId"_s, u"b-collect-"_s + loanSid}}));
        // After this the server has 1,100 - 468 = 632 due and 40 - 30 = 10 in the account. This
        // device's 1,100 and 40 are both more than that, which is why the server's own check
        // refuses them in the first case.
        wait(ApiClient::instance().postData(u"/samity/savings/transactions"_s, QJsonObject{{u"accountId"_s, accountSid},
            {u"type"_s, u"withdraw"_s}, {u"amount"_s, 30}, {u"txnDate"_s, u"2026-03-02"_s},
            {u"clientRequestId"_s, u"b-withdraw-"_s + accountSid}}));
        // Its changes come while this device's entries are unsent: held back.
        ASSERT_EQ(pullAll().message, std::nullopt);
        // The pull has just brought the server's open loan, yet the loan is still closed here
        // because the collection is unsent. Without this step the later checks could pass with
        // nothing having been held back.
        ASSERT_EQ(value(u"SELECT status FROM samity_loans WHERE id = ?"_s, {loanId}).toString(), u"closed"_s);
        if (k.pushStatus != 0)
            for (const char* path : {"/samity/loans/collect", "/samity/savings/transactions"}) {
                test::SyncStandIn::Fault busy;
                busy.method = "POST";
                busy.pathPrefix = path;
                busy.status = k.pushStatus;
                busy.body = QJsonObject{{u"message"_s, u"busy"_s}};
                // Enough repeats that further tries during the push get the 503 as well, instead
                // of reaching the server's own check.
                busy.times = 10;
                standIn.inject(busy);
            }
        pushAll();
        // The figures the other device left on the server: 632 due, 468 collected, 10 in the
        // account. The 468 does not fill the first instalment of 550, so the second must be
        // pending again, which shows that the schedule was read again along with the loan.
        const auto serversFigures = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(value(u"SELECT status FROM samity_loans WHERE id = ?"_s, {loanId}).toString(), u"disbursed"_s);
            EXPECT_DOUBLE_EQ(real(u"SELECT total_due FROM samity_loans WHERE id = ?"_s, {loanId}), 632);
            EXPECT_DOUBLE_EQ(real(u"SELECT total_collected FROM samity_loans WHERE id = ?"_s, {loanId}), 468);
            EXPECT_DOUBLE_EQ(real(u"SELECT sum(paid_amount) FROM samity_loan_installments WHERE loan_id = ?"_s, {loanId}), 468);
            EXPECT_EQ(value(u"SELECT status FROM samity_loan_installments WHERE loan_id = ? AND installment_no = 2"_s, {loanId})
                          .toString(),
                u"pending"_s);
            EXPECT_DOUBLE_EQ(real(u"SELECT balance FROM samity_savings_accounts WHERE id = ?"_s, {accountId}), 10);
        };
        const auto entries = unsent();
        // Refused entries count as unsent too: they stay listed until the user discards them, even
        // though they no longer hold the figures.
        ASSERT_EQ(entries.size(), 2u);
        if (k.pushStatus == 0) {
            ASSERT_EQ(number(u"SELECT count(*) FROM sync_queues WHERE status = 'failed' AND retry_count >= ?"_s,
                          {PushRules::refusedCount}), 2);
            // Checked before any discard and with no pull asked for here, so the refusal itself
            // must have brought the figures back.
            serversFigures("refused");
        } else {
            // A 503 is a passing failure, so neither entry reaches the refused count. Here the
            // server's figures are expected after the discard.
            ASSERT_EQ(number(u"SELECT count(*) FROM sync_queues WHERE status = 'failed' AND retry_count >= ?"_s,
                          {PushRules::refusedCount}), 0);
        }
        QList<qint64> ids;
        for (const SyncQueue& e : entries)
            ids << e.id;
        // discardRows takes the ids of the queue entries, not of the loan or the account, and
        // returns how many it discarded.
        ASSERT_EQ(wait(service->discardRows(ids)), 2);
        serversFigures("discarded");
        // A collection without a server id is the one made here. Discarding its entry must remove
        // the row too, or the loan would list money that the server does not count.
        EXPECT_EQ(number(u"SELECT count(*) FROM samity_loan_collections WHERE loan_id = ? AND remote_id IS NULL"_s, {loanId}), 0);
        // An empty queue also matters to the next case, which expects exactly two entries of its
        // own.
        EXPECT_TRUE(unsent().empty());
    }
}

} // namespace samity_sync_test
} // namespace brovan
