// Cheques, loans, budgets and fixed assets on a real encrypted file against the loopback
// stand-in: what each write stores and queues, what reaches the server and under which
// id, and the figures the depreciation run charges.
#include "banking_test_env.h"
#include "core/utils/business_day.h"
#include "features/banking/data/cheque_repository.h"
#include "features/banking/data/loan_repository.h"
#include "core/sync/apply/change_applier_registry.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_books_test {

using test::SyncStandIn;
using test::wait;

class BankingBooksTest : public test::BankingTest {
protected:
    // A new repository is made for each call, over the database the whole test shares. The
    // temporary lives to the end of the full expression, so it outlasts the wait wrapped around
    // its call.
    ChequeRepository cheques() { return ChequeRepository(*database); }
    LoanRepository loans() { return LoanRepository(*database); }
    // Fixes number, bank and dates so that tests vary only what they check. Issued on 2026-03-05,
    // the cheque matures 30 days later, on 2026-04-04. Without a party it is tied to no customer.
    qint64 cheque(const QString& type, double amount, const QString& branch = {}, const QString& notes = {},
        std::optional<qint64> party = std::nullopt)
    {
        const QDateTime issued(QDate(2026, 3, 5), QTime(10, 0), BusinessDay::zone());
        return wait(cheques().createCheque(u"004512"_s, type, u"Sonali Bank"_s, branch, amount, issued,
            issued.addDays(30), party, notes));
    }
    // Inserts by plain SQL, past any repository, so the customer adds no row to the sync queue and
    // the queue sizes below count only the write under test. Left without a remoteId, the customer
    // stands for a party the server does not know yet.
    qint64 customer(const QString& name, const QVariant& remoteId = {})
    {
        return wait(database->run([=](DbConnection& c) {
            c.execute(u"INSERT INTO customers (name, remote_id) VALUES (?, ?)"_s, {name, remoteId});
            return c.lastInsertRowId();
        }));
    }
    // Goes to the asset repository directly, with a code given by the test instead of one taken
    // from the clock. The default code is the same on every call, so a test with several assets
    // passes its own codes, or the repository steps the later ones on.
    qint64 asset(double cost, double residual, int life, QString code = u"FA-00001"_s)
    {
        FixedAssetsCompanion rest;
        rest.residualValue = residual;
        rest.usefulLifeMonths = qint64(life);
        return wait(banking().assets().createAsset(
            FixedAssetsCompanion::insert(code, u"Deep freezer"_s, QDateTime(QDate(2026, 1, 5), QTime(9, 0), BusinessDay::zone()), cost, rest)));
    }
    // Dereferences the result at once, so the id must belong to a stored asset.
    FixedAsset assetRow(qint64 id) { return *wait(banking().assets().getAsset(id)); }
    DepreciationRun charge(qint64 id, const QString& period) { return wait(banking().assets().runDepreciation(id, period)); }
    // The table name is joined into the statement because SQL cannot bind a name as a parameter;
    // callers pass fixed literals.
    int count(const QString& table) { return value(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
};

// Two cheques, one bare and one with everything set, show which optional fields enter the CREATE
// payload and how absent ones are stored.
TEST_F(BankingBooksTest, ChequeCreatePayloadCarriesBranchNotesAndPartyOnlyWhenPresent)
{
    const qint64 known = customer(u"Karim"_s, u"cust-7"_s);
    const qint64 plain = cheque(u"received"_s, 1000);
    const qint64 full = cheque(u"issued"_s, 250.125, u"Motijheel"_s, u"advance"_s, known);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 2u);
    const QJsonObject p0 = payloadOf(rows[0]);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].localId.value_or(0), plain);
    EXPECT_EQ(rows[0].clientRequestId.value_or(QString()).size(), 36);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Comparing the
    // whole list also proves that bankBranch, notes and contactId are left out, not sent as empty.
    EXPECT_EQ(p0.keys(), (QStringList{u"amount"_s, u"bankName"_s, u"chequeNumber"_s, u"issueDate"_s, u"maturityDate"_s, u"type"_s}));
    EXPECT_EQ(p0.value(u"issueDate"_s).toString(), u"2026-03-05"_s);
    EXPECT_EQ(p0.value(u"maturityDate"_s).toString(), u"2026-04-04"_s);
    const QJsonObject p1 = payloadOf(rows[1]);
    EXPECT_EQ(p1.value(u"bankBranch"_s).toString(), u"Motijheel"_s);
    EXPECT_EQ(p1.value(u"notes"_s).toString(), u"advance"_s);
    // The payload names the party by its server id, not by the local row id that was passed in.
    EXPECT_EQ(p1.value(u"contactId"_s).toString(), u"cust-7"_s);
    // 250.125 is exact in binary, so plain equality is right here, and its third decimal would
    // expose any rounding to two places.
    EXPECT_EQ(p1.value(u"amount"_s).toDouble(), 250.125) << "as entered, no rounding";

    const Cheque stored = wait(database->selectOne(ChequesTable(), u"WHERE id = ?"_s, {plain}));
    EXPECT_EQ(stored.status, u"pending"_s);
    // The helper passed a null QString; the column must hold empty text, not NULL, while the
    // untouched accountName stays NULL.
    EXPECT_TRUE(stored.bankBranch.has_value() && stored.bankBranch->isEmpty()) << "an empty branch is an empty text";
    EXPECT_FALSE(stored.accountName.has_value());
    EXPECT_FALSE(stored.remoteId.has_value());
    EXPECT_FALSE(stored.isSynced);
    Q_UNUSED(full);
}

// Follows three cheques: one settled while unsent, one deleted while unsent, and one changed and
// deleted after it has a server id.
TEST_F(BankingBooksTest, ChequeClearedBeforeThePushIsClearedOnTheServerAndDeletedOneNeverArrives)
{
    const qint64 cleared = cheque(u"received"_s, 1000);
    const qint64 dropped = cheque(u"received"_s, 500);
    wait(cheques().updateStatus(cleared, u"cleared"_s));
    wait(cheques().updateStatus(dropped, u"bounced"_s));
    EXPECT_EQ(wait(cheques().deleteCheque(dropped)), 1);
    // The match is on local id alone, over all entity types. Local ids repeat between tables, so
    // this works because the test queues nothing but cheque writes.
    for (const SyncQueue& row : queue())
        EXPECT_NE(row.localId.value_or(0), dropped) << "the deleted cheque's rows are withdrawn: " << row.entityType.toStdString();

    pushAll();
    const auto server = standIn.records("/banking/cheques");
    ASSERT_EQ(server.size(), 1u);
    // The cheque was created as pending and settled before anything was sent, so the later status
    // must reach the server as well as the creation.
    EXPECT_EQ(server[0].body.value(u"status"_s).toString(), u"cleared"_s);
    pullAll();
    const Cheque local = wait(database->selectOne(ChequesTable(), u"WHERE id = ?"_s, {cleared}));
    EXPECT_EQ(local.status, u"cleared"_s) << "the server's copy does not set it back";
    EXPECT_EQ(count(u"cheques"_s), 1) << "the deleted cheque does not come back";

    // After the push: a state change and a deletion travel under the server id.
    const qint64 later = cheque(u"issued"_s, 300);
    pushAll();
    wait(cheques().updateStatus(later, u"cancelled"_s));
    pushAll();
    // remoteId is dereferenced, so the earlier push must have stored it. The id is read while the
    // local row still exists, since the deletion below removes it.
    const std::string sid = wait(database->selectOne(ChequesTable(), u"WHERE id = ?"_s, {later})).remoteId->toStdString();
    EXPECT_EQ(standIn.record(sid)->body.value(u"status"_s).toString(), u"cancelled"_s);
    wait(cheques().deleteCheque(later));
    pushAll();
    // The one record left is the cheque cleared at the start.
    EXPECT_EQ(standIn.records("/banking/cheques").size(), 1u);
}

// Only a pending cheque moves, and only to cleared, bounced or cancelled; the stored
// state decides (a pull may have settled it after the list was drawn).
TEST_F(BankingBooksTest, ChequeMovesOnlyFromPendingJudgedOnTheStoredRow)
{
    struct Move {
        const char16_t* stored;
        const char16_t* to;
        bool moves;
    };
    // The first three rows are the allowed moves. The next two start from pending but name a
    // target that is not allowed, the same state or an unknown one. The last five start from a
    // settled state, where even a valid target is refused.
    const Move moves[] = {{u"pending", u"cleared", true}, {u"pending", u"bounced", true},
        {u"pending", u"cancelled", true}, {u"pending", u"pending", false}, {u"pending", u"lost", false},
        {u"cleared", u"bounced", false}, {u"cleared", u"pending", false}, {u"bounced", u"cleared", false},
        {u"cancelled", u"pending", false}, {u"bounced", u"cancelled", false}};
    for (const Move& m : moves) {
        const QString stored = QString::fromUtf16(m.stored), to = QString::fromUtf16(m.to);
        const qint64 id = cheque(u"received"_s, 100);
        // Creating the cheque queued a CREATE. It is removed so that the count below sees only
        // what the move itself queues.
        run(u"DELETE FROM sync_queues"_s);
        // Plain SQL sets the starting state without going through updateStatus, which would refuse
        // some of these changes and queue the others.
        run(u"UPDATE cheques SET status = ? WHERE id = ?"_s, {stored, id}); // as a pull leaves it
        EXPECT_EQ(wait(cheques().updateStatus(id, to)), m.moves) << stored.toStdString() << " -> " << to.toStdString();
        EXPECT_EQ(value(u"SELECT status FROM cheques WHERE id = ?"_s, {id}).toString(), m.moves ? to : stored);
        EXPECT_EQ(queue().size(), m.moves ? 1u : 0u) << "a refused move queues nothing";
    }
    // An unknown id gives false, the same answer as a refused move, and not an error.
    EXPECT_FALSE(wait(cheques().updateStatus(9999, u"cleared"_s))) << "a cheque no longer here";
}

// A cheque may be written for a customer who has no server id yet. It must not go up without its
// party, so its queue row waits through a push and leaves once the id is known.
TEST_F(BankingBooksTest, ChequeForAPartyStillOfflineWaitsAndGoesWithItsServerId)
{
    const qint64 party = customer(u"Rahim"_s);
    cheque(u"received"_s, 700, {}, {}, party);
    EXPECT_FALSE(payloadOf(queue().at(0)).contains(u"contactId"_s));
    pushAll();
    EXPECT_TRUE(standIn.records("/banking/cheques").empty()) << "held while the party has no server id";

    // Stands for the customer's own synchronisation. The cheque is not touched again, so the
    // contactId that arrives was filled in after the row was queued.
    run(u"UPDATE customers SET remote_id = 'cust-9' WHERE id = ?"_s, {party});
    pushAll();
    const auto server = standIn.records("/banking/cheques");
    ASSERT_EQ(server.size(), 1u);
    EXPECT_EQ(server[0].body.value(u"contactId"_s).toString(), u"cust-9"_s);
}

// summarise works on a plain list, so the cases are built in memory and nothing is stored.
TEST_F(BankingBooksTest, ChequeSummaryCountsPendingOnesByType)
{
    const auto make = [](const char16_t* type, double amount, const char16_t* status) {
        Cheque c;
        c.type = QString::fromUtf16(type);
        c.amount = amount;
        c.status = QString::fromUtf16(status);
        return c;
    };
    struct Case {
        std::vector<Cheque> cheques;
        double receivable;
        double payable;
    };
    // The second case adds 1000 + 500 as receivable and 300 as payable. The third shows that
    // settled cheques count on neither side. In the last, a pending post_dated cheque falls to
    // payable, as only "received" is receivable, and "PENDING" is not counted because the status
    // is compared with case.
    const Case cases[] = {
        {{}, 0, 0},
        {{make(u"received", 1000, u"pending"), make(u"received", 500, u"pending"), make(u"issued", 300, u"pending")}, 1500, 300},
        {{make(u"received", 1000, u"cleared"), make(u"issued", 300, u"cancelled"), make(u"received", 9, u"bounced")}, 0, 0},
        {{make(u"post_dated", 40, u"pending"), make(u"received", 10, u"PENDING")}, 0, 40},
    };
    for (const Case& c : cases) {
        const ChequeSummary s = ChequeRepository::summarise(c.cheques);
        EXPECT_EQ(s.receivable, c.receivable);
        EXPECT_EQ(s.payable, c.payable);
    }
}

// Two loans go through the two ways of deleting: one before it was ever sent, which must leave no
// trace on the server, and one after, which needs a DELETE of its own.
TEST_F(BankingBooksTest, LoansAreRecordedWithTheirPrincipalOutstandingAndDeletedBeforeAndAfterThePush)
{
    const QDateTime start(QDate(2026, 2, 1), QTime(12, 0), BusinessDay::zone());
    const qint64 kept = wait(loans().createLoan(u"Sonali Bank"_s, u"bank"_s, {}, start, 36, 9, 500000));
    const qint64 dropped = wait(loans().createLoan(u"Rahim"_s, u"personal"_s, u"family"_s, start, 12, -1, 80000));
    const Loan row = wait(database->selectOne(LoansTable(), u"WHERE id = ?"_s, {kept}));
    // A new loan owes its whole principal, is active at once and has an empty code.
    EXPECT_EQ(row.outstandingPrincipal, 500000);
    EXPECT_EQ(row.status, u"active"_s);
    EXPECT_EQ(row.loanCode, QString());
    const QJsonObject p = payloadOf(queue().at(0));
    // The exact key list shows that empty notes are dropped, and that status and outstanding
    // principal are kept locally and not sent with the creation.
    EXPECT_EQ(p.keys(), (QStringList{u"interestRate"_s, u"lenderName"_s, u"loanType"_s, u"principalAmount"_s, u"startDate"_s,
                            u"tenureMonths"_s}));
    EXPECT_EQ(p.value(u"startDate"_s).toString(), u"2026-02-01"_s);
    EXPECT_EQ(payloadOf(queue().at(1)).value(u"notes"_s).toString(), u"family"_s);

    wait(loans().deleteLoan(dropped));
    EXPECT_EQ(queue().size(), 1u) << "the unsent CREATE is withdrawn, no DELETE queued";
    pushAll();
    ASSERT_EQ(standIn.records("/loans").size(), 1u);
    EXPECT_EQ(standIn.records("/loans")[0].body.value(u"principalAmount"_s).toDouble(), 500000);

    // This loan is known to the server, so the deletion has to travel. Its payload carries the
    // server id itself, as the queue row must still make sense once the local loan is gone.
    wait(loans().deleteLoan(kept));
    const auto rows = queue();
    EXPECT_EQ(rows.back().operation, u"DELETE"_s);
    EXPECT_EQ(payloadOf(rows.back()).value(u"remoteId"_s).toString().toStdString(), standIn.records("/loans")[0].id);
    pushAll();
    EXPECT_TRUE(standIn.records("/loans").empty());
    // A pull after the deletion must not bring the loan back.
    pullAll();
    EXPECT_EQ(count(u"loans"_s), 0);
}

TEST_F(BankingBooksTest, LoanSummaryCountsActiveLoans)
{
    Loan a;
    a.status = u"active"_s;
    a.outstandingPrincipal = 100000;
    Loan b = a;
    b.outstandingPrincipal = 50000;
    // The closed loan keeps an outstanding 100000 on purpose. Counting it would give 250000 and
    // three loans instead of 150000 and two.
    Loan c = a;
    c.status = u"closed"_s;
    const LoanSummary s = LoanRepository::summarise({a, b, c});
    EXPECT_EQ(s.active, 2);
    EXPECT_EQ(s.outstanding, 150000);
    EXPECT_EQ(LoanRepository::summarise({}).active, 0);
}

// A head is sent as part of its budget's "lines", so it depends on the budget's server id. Here
// the budget's creation fails first, and the heads must still arrive under the right budget.
TEST_F(BankingBooksTest, HeadsAddedBeforeTheBudgetSynchronisedReachTheServerUnderItsId)
{
    const qint64 budget = wait(banking().createBudget(2026, u"Shop"_s));
    EXPECT_EQ(payloadOf(queue().at(0)),
        (QJsonObject{{u"name"_s, u"Shop"_s}, {u"fiscalYear"_s, 2026}, {u"status"_s, u"draft"_s}}));
    // The first push fails: both heads are added while the budget has no server id.
    standIn.inject(SyncStandIn::Fault{"POST", "/budget", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    // The creation is answered with 503 and stays queued, so both heads below are added to a
    // budget with no server id. The injected answer is used up here, and the next push gets
    // through.
    pushAll();
    wait(banking().addBudgetLine(u"Rent"_s, budget, 1000));
    wait(banking().addBudgetLine(u"Salaries"_s, budget, 2500.5));
    pushAll();

    const auto server = standIn.records("/budget");
    ASSERT_EQ(server.size(), 1u);
    const std::string sid = server[0].id;
    EXPECT_EQ(wait(banking().budgets().getBudget(budget))->remoteId.value_or(QString()).toStdString(), sid);
    // Both heads arrive in the order they were added, inside the budget's record and not as
    // records of their own.
    const QJsonArray lines = standIn.record(sid)->body.value(u"lines"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    // A head is sent with account id "0" and month 1, and takes its year from the budget's fiscal
    // year.
    EXPECT_EQ(lines[0].toObject(), (QJsonObject{{u"accountId"_s, u"0"_s}, {u"accountName"_s, u"Rent"_s}, {u"month"_s, 1},
                                       {u"year"_s, 2026}, {u"budgetedAmount"_s, 1000}}));
    EXPECT_EQ(lines[1].toObject().value(u"budgetedAmount"_s).toDouble(), 2500.5);

    // Once the budget has its id, the next head's payload names it.
    wait(banking().addBudgetLine(u"Power"_s, budget, 84));
    const QJsonObject last = payloadOf(queue().back());
    EXPECT_EQ(last.value(u"remoteId"_s).toString().toStdString(), sid);
    // Each added head sends the full list again, and the server replaces what it had: three heads
    // sent leave three there, not five.
    EXPECT_EQ(last.value(u"lines"_s).toArray().size(), 3);
    pushAll();
    EXPECT_EQ(standIn.record(sid)->body.value(u"lines"_s).toArray().size(), 3);
}

// The server keeps a budget's heads as budget lines of their own and sends each back
// under its own id: a head added here is then that head, not a second one beside it
// (the budget's total would count it twice), whether the budget's "lines" came first
// or not; a line of a head made elsewhere is added.
TEST_F(BankingBooksTest, AHeadTheServerSendsBackAsItsLineIsTheHeadAddedHere)
{
    const qint64 budget = wait(banking().createBudget(2026, u"Shop"_s));
    wait(banking().addBudgetLine(u"Rent"_s, budget, 1000));
    wait(banking().addBudgetLine(u"Salaries"_s, budget, 2500.5));
    pushAll();
    pullAll(); // the budget comes back with its "lines"
    const QString sid = QString::fromStdString(standIn.records("/budget").at(0).id);
    // Builds one change as the server would send it for a budget line: an upsert under the line's
    // own id that names its budget by server id. The budget must have been pushed before, as sid
    // comes from its record.
    const auto line = [&](const char16_t* id, const char16_t* name, double amount) {
        return QJsonObject{{u"table"_s, u"budget_lines"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, QString::fromUtf16(id)},
            {u"row"_s, QJsonObject{{u"id"_s, QString::fromUtf16(id)}, {u"budgetId"_s, sid},
                           {u"accountName"_s, QString::fromUtf16(name)}, {u"budgetedAmount"_s, amount}}}};
    };
    // Renders the budget's heads as name=amount@server id, sorted by name. COALESCE is needed
    // because joining text with NULL gives NULL, and group_concat skips NULL, so a head without a
    // server id would vanish from the text instead of showing as "-".
    const auto heads = [&] {
        return value(u"SELECT group_concat(account_name || '=' || budgeted_amount || '@' || COALESCE(remote_id, '-'), ',') "
                     u"FROM (SELECT * FROM budget_lines WHERE budget_id = ? ORDER BY account_name)"_s,
            {budget})
            .toString()
            .toStdString();
    };
    // Each line finds the local head with its name and amount and gives it the server id, so there
    // are still two heads and not four.
    wait(applyChange(*database, coreChangeAppliers(), line(u"bl-1", u"Rent", 1000)));
    wait(applyChange(*database, coreChangeAppliers(), line(u"bl-2", u"Salaries", 2500.5)));
    EXPECT_EQ(heads(), "Rent=1000.0@bl-1,Salaries=2500.5@bl-2");
    wait(applyChange(*database, coreChangeAppliers(), line(u"bl-1", u"Rent", 1000)));
    EXPECT_EQ(heads(), "Rent=1000.0@bl-1,Salaries=2500.5@bl-2") << "the same line again is the same head";

    // The budget's "lines" after its heads came as lines: each head stands for its line.
    pullAll();
    // The entries in "lines" carry no id of their own. Rent and Salaries match heads that already
    // hold bl-1 and bl-2, so they add nothing; Power matches none and is added without an id.
    wait(applyChange(*database, coreChangeAppliers(),
        QJsonObject{{u"table"_s, u"budgets"_s}, {u"op"_s, u"U"_s}, {u"rowId"_s, sid},
            {u"row"_s, QJsonObject{{u"id"_s, sid}, {u"name"_s, u"Shop"_s}, {u"fiscalYear"_s, 2026},
                           {u"lines"_s, QJsonArray{QJsonObject{{u"accountName"_s, u"Rent"_s}, {u"budgetedAmount"_s, 1000}},
                                            QJsonObject{{u"accountName"_s, u"Salaries"_s}, {u"budgetedAmount"_s, 2500.5}},
                                            QJsonObject{{u"accountName"_s, u"Power"_s}, {u"budgetedAmount"_s, 84}}}}}}}));
    EXPECT_EQ(heads(), "Power=84.0@-,Rent=1000.0@bl-1,Salaries=2500.5@bl-2");

    // A head made on another device comes as its line and is added; one that is not
    // this budget's, or of another allocation, takes no head of this one.
    wait(applyChange(*database, coreChangeAppliers(), line(u"bl-3", u"Power", 84)));
    // The Rent head of this budget already belongs to bl-1 and has 1000, not 1200, so this line
    // becomes a second Rent head and leaves the first as it was.
    wait(applyChange(*database, coreChangeAppliers(), line(u"bl-4", u"Rent", 1200)));
    EXPECT_EQ(heads(), "Power=84.0@bl-3,Rent=1000.0@bl-1,Rent=1200.0@bl-4,Salaries=2500.5@bl-2");
}

TEST_F(BankingBooksTest, PulledBudgetBringsItsHeadsToAFileThatLacksThem)
{
    const qint64 budget = wait(banking().createBudget(2026, u"Shop"_s));
    wait(banking().addBudgetLine(u"Rent"_s, budget, 1000));
    wait(banking().addBudgetLine(u"Salaries"_s, budget, 2500.5));
    pushAll();
    // A file filled anew from the server (after a reset) has the budget but none of the
    // heads, which the server carries inside the budget.
    wait(database->run([](DbConnection& c) { c.execute(u"DELETE FROM budget_lines"_s); }));
    // The pull must rebuild the heads from the budget's "lines" although the budget row itself is
    // already here.
    pullAll();
    EXPECT_EQ(value(u"SELECT group_concat(account_name || '=' || budgeted_amount, ',') FROM budget_lines WHERE budget_id = "_s
                  + QString::number(budget))
                  .toString()
                  .toStdString(),
        "Rent=1000.0,Salaries=2500.5");
    // The next head re-sends all three, not only itself.
    wait(banking().addBudgetLine(u"Power"_s, budget, 84));
    // The payload replaces the server's whole list and is built from the local heads. Had the pull
    // not restored Rent and Salaries, adding Power would have wiped them from the server.
    pushAll();
    pullAll();
    const std::string sid = standIn.records("/budget").at(0).id;
    EXPECT_EQ(standIn.record(sid)->body.value(u"lines"_s).toArray().size(), 3);
    EXPECT_EQ(count(u"budget_lines"_s), 3);
}

// Covers three rules for a new asset: a taken code moves on to the next free one, a clock time
// gives a five-digit code, and a missing life gets a default.
TEST_F(BankingBooksTest, AssetCodesAreUniqueAndLifeDefaults)
{
    const qint64 a = asset(1000, 0, 3, u"FA-99999"_s);
    const qint64 b = asset(1000, 0, 3, u"FA-99999"_s);
    // The third asset finds FA-99999 taken, wraps to FA-00000, finds that taken by the second, and
    // settles on FA-00001.
    const qint64 c = asset(1000, 0, 3, u"FA-99999"_s);
    EXPECT_EQ(assetRow(a).assetCode, u"FA-99999"_s);
    EXPECT_EQ(assetRow(b).assetCode, u"FA-00000"_s) << "the next free five-digit code, wrapping";
    EXPECT_EQ(assetRow(c).assetCode, u"FA-00001"_s);
    // The code is the last five digits of the number given, with leading zeros kept: 1767225600123
    // ends in 00123.
    EXPECT_EQ(BankingService::assetCodeAt(1767225600123), u"FA-00123"_s);

    const qint64 d = wait(banking().createAsset(u"vehicle"_s, u"Van"_s, QDateTime(QDate(2025, 3, 5), QTime(8, 0), BusinessDay::zone()), -5, 950000, 0));
    // Of the three numbers passed, only the cost is above zero, so a life that is not positive is
    // stored as 60 months.
    EXPECT_EQ(assetRow(d).usefulLifeMonths, 60);
    const QJsonObject p = payloadOf(queue().back());
    EXPECT_EQ(p.keys(), (QStringList{u"accumulatedDepreciation"_s, u"assetCategory"_s, u"assetCode"_s, u"depreciationMethod"_s,
                            u"name"_s, u"purchaseCost"_s, u"purchaseDate"_s, u"residualValue"_s, u"status"_s,
                            u"usefulLifeMonths"_s}));
    EXPECT_EQ(p.value(u"purchaseDate"_s).toString(), u"2025-03-05"_s);
}

// The monthly share is (cost - residual) / life. For the first asset that is (120000 - 12000) / 60
// = 1800, so 60 charges add up to 108000 and leave a book value of 12000.
TEST_F(BankingBooksTest, DepreciationChargesTheMonthlyShareUntilTheResidualThenNothing)
{
    // Turns an offset into a period key: 0 is 2026-01, 59 is 2030-12 and 60 is 2031-01.
    const auto period = [](int month) { return QDate(2026, 1, 1).addMonths(month).toString(u"yyyy-MM"_s); };
    const qint64 big = asset(120000, 12000, 60);
    for (int m = 0; m < 60; ++m)
        ASSERT_EQ(charge(big, period(m)), DepreciationRun::Charged) << m;
    // Month 60 was never charged, so the refusal comes from the asset being used up and not from
    // the month being taken.
    EXPECT_EQ(charge(big, period(60)), DepreciationRun::NothingToCharge);
    const auto rows = wait(banking().assets().getDepreciations(big));
    ASSERT_EQ(rows.size(), 60u);
    for (const AssetDepreciation& d : rows)
        EXPECT_NEAR(d.depreciationAmount, 1800, 1e-9);
    EXPECT_EQ(rows.front().period, period(59)) << "the latest month first";
    EXPECT_NEAR(assetRow(big).accumulatedDepreciation, 108000, 1e-6);
    EXPECT_NEAR(rows.front().bookValueAfter, 12000, 1e-6);

    // 1000 / 3 has no exact binary form, so this asset shows where the rounding goes: the first
    // two months take a plain third and the last takes whatever is left.
    const qint64 small = asset(1000, 0, 3, u"FA-00002"_s);
    for (int m = 0; m < 3; ++m)
        charge(small, period(m));
    EXPECT_EQ(charge(small, period(3)), DepreciationRun::NothingToCharge);
    const auto thirds = wait(banking().assets().getDepreciations(small));
    ASSERT_EQ(thirds.size(), 3u);
    // Rows come latest first, so index 2 is the first month and index 0 the last.
    EXPECT_DOUBLE_EQ(thirds[2].depreciationAmount, 1000.0 / 3);
    EXPECT_DOUBLE_EQ(thirds[1].depreciationAmount, (1000.0 / 3 + 1000.0 / 3) - 1000.0 / 3);
    // Exact equality holds because the last charge is what remains, not another third. Book value
    // ends at 0 and the accumulated figure at 1000 with no stray fraction.
    EXPECT_EQ(thirds[0].bookValueAfter, 0) << "the last charge is the remainder";
    EXPECT_EQ(assetRow(small).accumulatedDepreciation, 1000);

    // Nothing to charge: a residual above the cost, a life of 0, a disposed asset.
    const qint64 odd = asset(100, 200, 10, u"FA-00003"_s);
    // With a residual of 200 on a cost of 100 the depreciable amount is -100, and no negative
    // charge may be booked.
    EXPECT_EQ(charge(odd, period(0)), DepreciationRun::NothingToCharge);
    run(u"UPDATE fixed_assets SET useful_life_months = 0 WHERE id = ?"_s, {small});
    EXPECT_EQ(charge(small, period(9)), DepreciationRun::NothingToCharge);
    run(u"UPDATE fixed_assets SET status = 'disposed' WHERE id = ?"_s, {big});
    // The month is again one that was never charged, so the answer cannot be confused with
    // AlreadyCharged.
    EXPECT_EQ(charge(big, period(61)), DepreciationRun::NothingToCharge);
}

// Straight line charges exactly the life's months, the last one the remainder: the sum of
// L charges may sit a hair below the depreciable amount, and that hair is no month more.
TEST_F(BankingBooksTest, StraightLineChargesExactlyTheLifesMonths)
{
    struct Case {
        double cost, residual;
        int life;
    };
    // Most of these shares do not divide evenly: 900 / 84, 999 / 13 and 999.98 / 7 all leave
    // rounding in the sum. A life of 1 makes the first charge also the last.
    const Case cases[] = {{1000, 0, 60}, {1000, 0, 6}, {1000, 100, 84}, {1000, 1, 13}, {1000, 0, 1}, {999.99, 0.01, 7}};
    int n = 0;
    for (const Case& c : cases) {
        // Gives FA-90001 to FA-90006, one code for each case, so no asset is stepped on to another
        // code.
        const qint64 id = asset(c.cost, c.residual, c.life, u"FA-9%1"_s.arg(++n, 4, 10, QLatin1Char('0')));
        int charges = 0;
        // Runs three months past the life. Those months must add nothing to the count, even if
        // rounding left the sum slightly short.
        for (int m = 0; m < c.life + 3; ++m)
            charges += charge(id, QDate(2030, 1, 1).addMonths(m).toString(u"yyyy-MM"_s)) == DepreciationRun::Charged;
        EXPECT_EQ(charges, c.life) << c.cost << "/" << c.residual << "/" << c.life;
        const auto rows = wait(banking().assets().getDepreciations(id));
        ASSERT_EQ(int(rows.size()), c.life);
        double sum = 0;
        for (const AssetDepreciation& d : rows) {
            // Would fail on a tiny leftover booked as a month of its own.
            EXPECT_GT(d.depreciationAmount, 0.005) << "no charge of nothing";
            sum += d.depreciationAmount;
        }
        EXPECT_NEAR(sum, c.cost - c.residual, 1e-6);
        EXPECT_NEAR(rows.front().bookValueAfter, c.residual, 1e-9) << "the last month leaves the residual";
        EXPECT_NEAR(assetRow(id).accumulatedDepreciation, c.cost - c.residual, 1e-9);
    }
}

// The month is the key: a repeated run must add no row, queue nothing and leave the accumulated
// figure at one share, (120000 - 12000) / 60 = 1800.
TEST_F(BankingBooksTest, ASecondRunInTheMonthIsRefused)
{
    const qint64 a = asset(120000, 12000, 60);
    EXPECT_EQ(charge(a, u"2026-03"_s), DepreciationRun::Charged);
    const int queued = int(queue().size());
    EXPECT_EQ(charge(a, u"2026-03"_s), DepreciationRun::AlreadyCharged);
    EXPECT_EQ(count(u"asset_depreciations"_s), 1);
    EXPECT_EQ(int(queue().size()), queued);
    EXPECT_EQ(assetRow(a).accumulatedDepreciation, 1800);
}

// A charge points at its asset by server id, so one made before the asset was sent has to wait. It
// must then arrive once, under the right asset, and not be doubled by the pull.
TEST_F(BankingBooksTest, RunBeforeTheAssetSynchronisedIsDeferredThenSentWithItsId)
{
    const qint64 a = asset(120000, 12000, 60);
    charge(a, u"2026-03"_s);
    const QJsonObject queued = payloadOf(queue().back());
    EXPECT_FALSE(queued.contains(u"remoteId"_s));
    // A missing key reads as undefined, for which isNull is false. The check therefore proves that
    // assetId is in the payload with an explicit null, which is filled in when the asset has its
    // id.
    EXPECT_TRUE(queued.value(u"assetId"_s).isNull());

    // The asset's creation fails within the same push that would send the charge, so the charge
    // must be held back there and not sent with a null asset.
    standIn.inject(SyncStandIn::Fault{"POST", "/fixed-assets", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    pushAll();
    EXPECT_TRUE(standIn.records("/fixed-assets").empty());
    EXPECT_FALSE(standIn.rows("asset_depreciations").size() > 0) << "the charge waits for its asset";

    pushAll();
    const auto assets = standIn.records("/fixed-assets");
    ASSERT_EQ(assets.size(), 1u);
    const auto charges = standIn.rows("asset_depreciations");
    ASSERT_EQ(charges.size(), 1u);
    EXPECT_EQ(charges.begin()->second.value(u"asset_id"_s).toString().toStdString(), assets[0].id);
    EXPECT_EQ(charges.begin()->second.value(u"period"_s).toString(), u"2026-03"_s);
    // The charge also shows in the asset's own figure on the server, so other devices pull an
    // asset that already counts it.
    EXPECT_EQ(standIn.record(assets[0].id)->body.value(u"accumulatedDepreciation"_s).toDouble(), 1800);

    // The server's copy of the charge is this device's row, not a second one.
    pullAll();
    EXPECT_EQ(count(u"asset_depreciations"_s), 1);
    EXPECT_EQ(assetRow(a).accumulatedDepreciation, 1800);
}

// A pulled asset normally takes the server's values, but that accumulated figure knows nothing of
// a charge still queued here. Taking it would lose the 1800 until the charge was sent.
TEST_F(BankingBooksTest, PulledAssetKeepsTheLocalAccumulatedFigureWhileAChargeIsUnsent)
{
    const qint64 a = asset(120000, 12000, 60);
    pushAll();
    pullAll();
    const std::string sid = assetRow(a).remoteId.value_or(QString()).toStdString();
    ASSERT_FALSE(sid.empty());

    charge(a, u"2026-03"_s);
    // Starts from the server's own row and changes only the name, so the pull has a reason to
    // bring the asset while its accumulated figure still lacks the charge.
    QJsonObject row = standIn.rows("fixed_assets").at(sid);
    row.insert(u"name"_s, u"Freezer (shop)"_s);
    standIn.putRow("fixed_assets", sid, row);
    pullAll();
    EXPECT_EQ(assetRow(a).accumulatedDepreciation, 1800) << "the unsent charge stays";
    // The charge row also survives the pull, so the month stays closed to a second run.
    EXPECT_EQ(charge(a, u"2026-03"_s), DepreciationRun::AlreadyCharged);

    pushAll();
    pullAll();
    EXPECT_EQ(assetRow(a).accumulatedDepreciation, 1800) << "the server's figure holds the charge now";
}


// Codes come from the clock: another device can give an asset this device's code. The
// asset the server knows keeps it; the one made here steps on and says so to the
// server. Two server assets with one code: the smaller server id keeps it, here and on
// every device, and nothing moves again on the next pull.
TEST_F(BankingBooksTest, AnAssetCodeGivenTwiceStepsAsideForTheOneTheServerKnows)
{
    const QJsonObject other{{u"assetCode"_s, u"FA-00001"_s}, {u"name"_s, u"Generator"_s}, {u"purchaseCost"_s, 50000},
        {u"usefulLifeMonths"_s, 60}, {u"purchaseDate"_s, u"2026-01-02"_s}};
    const qint64 mine = asset(120000, 12000, 60); // FA-00001, still unsent
    standIn.seedWrite("/fixed-assets", "fa-other", other);
    // Both assets hold FA-00001. The pulled one is known to the server and keeps it, so the unsent
    // local one moves to FA-00002.
    pullAll();
    EXPECT_EQ(assetRow(mine).assetCode, u"FA-00002"_s);
    pushAll();
    QStringList codes;
    for (const auto& [id, row] : standIn.rows("fixed_assets"))
        codes << row.value(u"asset_code"_s).toString();
    codes.sort();
    // The local asset was queued as FA-00001, so finding FA-00002 on the server shows that the new
    // code was sent in its place.
    EXPECT_EQ(codes, (QStringList{u"FA-00001"_s, u"FA-00002"_s}));

    QJsonObject a = other, b = other;
    a.insert(u"assetCode"_s, u"FA-00007"_s);
    b.insert(u"assetCode"_s, u"FA-00007"_s);
    b.insert(u"name"_s, u"Freezer"_s);
    standIn.seedWrite("/fixed-assets", "fa-9", a);
    standIn.seedWrite("/fixed-assets", "fa-10", b);
    pullAll();
    // Looks up by server id, because the seeded assets get their local ids during the pull and the
    // test never sees those.
    const auto codeOf = [&](const char* sid) {
        return value(u"SELECT asset_code FROM fixed_assets WHERE remote_id = ?"_s, {QString::fromLatin1(sid)}).toString();
    };
    EXPECT_EQ(codeOf("fa-9"), u"FA-00007"_s);
    // As plain text "fa-10" would sort before "fa-9", yet fa-9 keeps the code, so the smaller id
    // is not decided by text order alone. Every device has to apply the same order, or two of them
    // would move different assets.
    EXPECT_EQ(codeOf("fa-10"), u"FA-00008"_s);
    pushAll();
    EXPECT_EQ(standIn.rows("fixed_assets").at("fa-10").value(u"asset_code"_s).toString(), u"FA-00008"_s);
    // Sending the new code must leave the asset's other fields on the server as they were.
    EXPECT_EQ(standIn.rows("fixed_assets").at("fa-10").value(u"name"_s).toString(), u"Freezer"_s);
    pullAll();
    EXPECT_EQ(codeOf("fa-10"), u"FA-00008"_s);
    // Nothing is left to send after the second pull. A code that moved again on each pull would
    // queue a new update every time and never settle.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

} // namespace banking_books_test
} // namespace brovan
