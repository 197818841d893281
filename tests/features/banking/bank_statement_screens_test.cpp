// The statement import and the match-and-reconcile controllers on a real encrypted file
// and the stand-in: the import's states, duplicates starting unticked, the pull after an
// import; the match list's order, one apply at a time, the difference test and rights.
#include "features/inventory/catalogue_test_env.h"

#include "core/database/db_epoch.h"
#include "core/database/generated/ledger.g.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/ui/snack_bus.h"
#include "core/database/scope_ticket.h"
#include "core/utils/fmt.h"
#include "features/banking/data/bank_import_api.h"
#include "features/banking/providers/match_reconcile_controller.h"
#include "features/banking/providers/statement_import_controller.h"
#include "platform/file_dialogs.h"
#include "support/language_scope.h"
#include "support/scoped_time_zone.h"
#include "support/stand_in_faults.h"

#include <QFile>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace bank_statement_screens_test {

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

const QByteArray kStatement = "date,description,debit,credit,balance,reference\n"
                              "2026-12-01,Deposit from Rahim,,1500,6500,DEP-1\n"
                              "2026-12-02,Cheque 1024,300,,6200,\n"
                              "2026-12-03,Cash in,,2000,8200,\n";

class BankStatementScreens : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        SnackBus::resetForTests();
        standIn.seedWrite("/banking/accounts", "ba-1",
            QJsonObject{{u"name"_s, u"City Bank"_s}, {u"bankName"_s, u"City"_s}, {u"accountNumber"_s, u"001"_s},
                {u"currentBalance"_s, 5000}});
        // The same account on this device, pulled earlier; and one not yet pushed.
        BankAccountsCompanion synced = BankAccountsCompanion::insert(u"City Bank"_s, u"City"_s, u"001"_s);
        synced.remoteId = u"ba-1"_s;
        synced.currentBalance = 5000;
        synced.isSynced = true;
        accountId = wait(database->run([synced](DbConnection& c) { return c.insert(synced); }));
        unsyncedId = wait(database->run([](DbConnection& c) {
            return c.insert(BankAccountsCompanion::insert(u"New account"_s, u"Brac"_s, u"002"_s));
        }));
        statementPath = platform->directories().documents() + u"/statement.csv"_s;
        QFile f(statementPath);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kStatement);
    }
    FakeFileDialogs& dialogs() { return *platform->dialogs; }
    // An existing movement of 2 December: the statement's second row is its duplicate.
    void seedBookedCheque()
    {
        standIn.seedRecord("/banking/transactions", "bt-booked",
            QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-02T00:00:00.000"_s},
                {u"debitAmount"_s, 300}, {u"creditAmount"_s, 0}, {u"isReconciled"_s, true}});
    }
    template <class C>
    void openOn(C& ctl, qint64 id)
    {
        ctl.setAccountId(id);
        ASSERT_TRUE(spinUntil([&] { return ctl.property("state").toString() != u"loading"_s && ctl.property("loaded") != false; }));
    }
    // The import page on the synced account with the statement's preview on screen.
    void openOnPreview(StatementImportController& ctl)
    {
        openOn(ctl, accountId);
        ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"pick"_s; }));
        wait(ctl.readFile(statementPath));
        ASSERT_EQ(ctl.state(), u"preview"_s) << qPrintable(ctl.errorText());
    }
    // The chosen rows imported from the statement's preview, answered (with `status`, 0 for
    // the server's own answer) 300 ms late, while the session or only the file's scope ends.
    void importWhileTheSessionEnds(StatementImportController& ctl, bool sessionEnds, int status)
    {
        ASSERT_NO_FATAL_FAILURE(openOnPreview(ctl));
        SnackBus::resetForTests();
        standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", status,
            status ? QJsonValue(QJsonObject{{u"message"_s, u"no"_s}}) : QJsonValue(), 300});
        auto importing = ctl.importAsync();
        if (sessionEnds)
            ScopeTicket::endSession();
        else
            ScopeTicket::endScope();
        wait(std::move(importing));
    }
    size_t requestsUnder(const std::string& prefix)
    {
        size_t n = 0;
        for (const RecordedRequest& r : server.requests())
            if (r.rawPath.rfind("/api" + prefix, 0) == 0)
                ++n;
        return n;
    }
    qint64 accountId = 0;
    qint64 unsyncedId = 0;
    QString statementPath;
};

TEST_F(BankStatementScreens, TheImportWalksItsSixStatesAndClosesWithTheCountAfterThePull)
{
    grantOnly({u"banking.transaction.create"_s});
    {
        StatementImportController unsynced;
        openOn(unsynced, unsyncedId);
        EXPECT_EQ(unsynced.state(), u"not_synced"_s);
        dialogs().answers = {statementPath};
        wait(unsynced.pickAsync());
        EXPECT_EQ(dialogs().answers.size(), 1); // no dialog, no request
        EXPECT_EQ(requestsUnder("/banking"), 0u);
    }
    grantOnly({u"banking.account.view"_s});
    StatementImportController ctl;
    openOn(ctl, accountId);
    EXPECT_EQ(ctl.state(), u"no_permission"_s);
    grantOnly({u"banking.transaction.create"_s});
    ASSERT_TRUE(spinUntil([&] { return ctl.state() == u"pick"_s; }));

    seedBookedCheque();
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/preview", 0, {}, 300});
    auto reading = ctl.readFile(statementPath);
    EXPECT_EQ(ctl.state(), u"reading"_s);
    EXPECT_EQ(ctl.fileName(), u"statement.csv"_s);
    wait(std::move(reading));
    ASSERT_EQ(ctl.state(), u"preview"_s) << qPrintable(ctl.errorText());
    EXPECT_EQ(ctl.total(), 3);
    EXPECT_EQ(ctl.duplicates(), 1);
    EXPECT_EQ(ctl.chosenCount(), 2);
    EXPECT_EQ(ctl.chosenCredit(), 3500);
    EXPECT_EQ(ctl.chosenDebit(), 0);
    EXPECT_FALSE(ctl.rows()[1].toMap().value(u"chosen"_s).toBool());
    EXPECT_TRUE(ctl.rows()[0].toMap().value(u"chosen"_s).toBool());
    EXPECT_EQ(ctl.rows()[0].toMap().value(u"details"_s).toString(),
        Fmt::date(QDate(2026, 12, 1)) + u" • DEP-1 • "_s + tr(u"bank_import.balance_short"_s, {{u"amount"_s, Fmt::money(6500)}}));
    EXPECT_EQ(ctl.rows()[1].toMap().value(u"amountText"_s).toString(), u"-"_s + Fmt::money(300));

    // The duplicate ticked after all: three rows go, each as no duplicate.
    ctl.setChosen(1, true);
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 0, {}, 300});
    QSignalSpy saved(&ctl, &FormController::saved);
    auto importing = ctl.importAsync();
    EXPECT_EQ(ctl.state(), u"importing"_s);
    ctl.setChosen(0, false); // nothing changes while busy
    EXPECT_EQ(ctl.chosenCount(), 3);
    wait(std::move(importing));
    ASSERT_EQ(saved.size(), 1) << qPrintable(ctl.errorText());
    EXPECT_EQ(saved[0][0].toInt(), 3);
    const auto sent = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/confirm");
    ASSERT_EQ(sent.size(), 1u);
    for (const QJsonValue& row : sent[0].json().object().value(u"rows"_s).toArray())
        EXPECT_EQ(row.toObject().value(u"isDuplicate"_s), QJsonValue(false));
    EXPECT_EQ(SnackBus::instance().lastText(), tr(u"bank_import.imported"_s, {{u"count"_s, Fmt::count(3)}}));
    EXPECT_EQ(SnackBus::instance().lastKind(), u"success"_s);
    // The pull ran before the page closed: the imported movements are on this device.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM bank_transactions WHERE bank_account_id = ? AND remote_id IS NOT NULL"_s,
                  {accountId}).toInt(),
        3);
}

// A sign-out (or a switch to another company) while the import is under way: the rows
// went to the account of the session that sent them, and the next session hears nothing
// of it, neither the window's message nor a page closing with the count. A reset that
// empties the file within the same session (the import's own pull meeting the server's
// reset) is no other session: the import is told as ever.
TEST_F(BankStatementScreens, AnImportWhoseSessionEndsOnTheWayIsNotToldInTheNext)
{
    grantOnly({u"banking.transaction.create"_s});
    // The case that ends the session goes last: the fixture's own session ends with it.
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "only the file's scope ends");
        StatementImportController ctl;
        QSignalSpy saved(&ctl, &FormController::saved);
        ASSERT_NO_FATAL_FAILURE(importWhileTheSessionEnds(ctl, sessionEnds, 0));
        EXPECT_EQ(SnackBus::instance().lastText().isEmpty(), sessionEnds) << qPrintable(SnackBus::instance().lastText());
        EXPECT_EQ(saved.size(), sessionEnds ? 0 : 1);
        EXPECT_FALSE(ctl.busy());
    }
}

// An import refused once its session has ended is the last company's trouble: the page
// shows the next session no error of it. A reset of the file within the same session
// is no other session: the refusal shows as ever.
TEST_F(BankStatementScreens, AnImportThatFailsAfterItsSessionEndedShowsNoError)
{
    grantOnly({u"banking.transaction.create"_s});
    // The case that ends the session goes last: the fixture's own session ends with it.
    for (const bool sessionEnds : {false, true}) {
        SCOPED_TRACE(sessionEnds ? "the session ends" : "only the file's scope ends");
        StatementImportController ctl;
        ASSERT_NO_FATAL_FAILURE(importWhileTheSessionEnds(ctl, sessionEnds, 403));
        EXPECT_EQ(ctl.errorText().isEmpty(), sessionEnds) << qPrintable(ctl.errorText());
        EXPECT_FALSE(ctl.busy());
    }
}

// The page names its account to the server by the server id read as it opened, which is
// the account of the company whose session read it. A reset of the file in the same
// session keeps it (the server still knows the account by it); after a sign-out or a
// switch to another company the page holds no preview of it, imports nothing into it
// under the next session, and a statement read that session asked for shows nothing.
TEST_F(BankStatementScreens, AnotherCompanysSessionGetsNoImportIntoTheAccountLeft)
{
    grantOnly({u"banking.transaction.create"_s});
    StatementImportController ctl;
    ASSERT_NO_FATAL_FAILURE(openOnPreview(ctl));
    ScopeTicket::endScope();
    DbEpoch::advance();
    EXPECT_EQ(ctl.state(), u"preview"_s) << "the file emptied in the same session";
    EXPECT_EQ(ctl.total(), 3);

    // A read on its way while the session ends with a switch to another company.
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/preview", 0, {}, 300});
    auto reading = ctl.readFile(statementPath);
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    DbEpoch::advance();
    EXPECT_EQ(ctl.state(), u"not_synced"_s);
    wait(std::move(reading));
    EXPECT_EQ(ctl.state(), u"not_synced"_s);
    EXPECT_EQ(ctl.total(), 0);
    EXPECT_EQ(ctl.chosenCount(), 0);
    EXPECT_FALSE(ctl.busy());
    EXPECT_TRUE(ctl.errorText().isEmpty());

    const size_t previews = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/preview").size();
    wait(ctl.readFile(statementPath));
    wait(ctl.importAsync());
    spinFor(50);
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/accounts/ba-1/import/preview").size(), previews);
    EXPECT_TRUE(server.requestsTo("POST", "/api/banking/accounts/ba-1/import/confirm").empty());
}

TEST_F(BankStatementScreens, APickThatFailsOrIsCancelledAndAFailedImport)
{
    grantOnly({u"banking.transaction.create"_s});
    StatementImportController ctl;
    openOn(ctl, accountId);
    dialogs().answers = {statementPath};
    wait(ctl.pickAsync());
    ASSERT_EQ(ctl.state(), u"preview"_s);
    ASSERT_EQ(dialogs().asked.size(), 1);
    EXPECT_EQ(dialogs().asked[0].filters, QStringList{u"CSV / Excel (*.csv *.xlsx *.xls)"_s});

    // Cancelled: the preview stays.
    wait(ctl.pickAsync());
    EXPECT_EQ(ctl.state(), u"preview"_s);
    EXPECT_EQ(ctl.total(), 3);

    // A second file that fails its check: the first preview is gone, the error shows.
    const QString wrong = platform->directories().documents() + u"/statement.pdf"_s;
    QFile(statementPath).copy(wrong);
    dialogs().answers = {wrong};
    wait(ctl.pickAsync());
    EXPECT_EQ(ctl.state(), u"pick"_s);
    EXPECT_EQ(ctl.errorText(), tr(u"bank_import.errors.file_type"_s));
    EXPECT_EQ(ctl.total(), 0);

    // A new pick clears the error; then the import fails and keeps the selection.
    wait(ctl.readFile(statementPath));
    EXPECT_TRUE(ctl.errorText().isEmpty());
    ctl.setChosen(2, false);
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 403, QJsonObject{{u"message"_s, u"no"_s}}});
    QSignalSpy saved(&ctl, &FormController::saved);
    wait(ctl.importAsync());
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(ctl.state(), u"preview"_s);
    EXPECT_EQ(ctl.errorText(), tr(u"bank_import.errors.forbidden"_s));
    EXPECT_EQ(ctl.chosenCount(), 2);

    // Nothing chosen: the import does nothing.
    for (int i = 0; i < 3; ++i)
        ctl.setChosen(i, false);
    server.clearRequests();
    wait(ctl.importAsync());
    EXPECT_EQ(requestsUnder("/banking"), 0u);
    EXPECT_EQ(ctl.chosenCredit(), 0);
    EXPECT_EQ(ctl.chosenDebit(), 0);
}

// The import's error line is kept as what happened and reads in the language of the
// moment, also after a switch while it shows: a file refused before it goes up, a preview
// or an import the server fails or refuses, and the earlier import sent first. An import
// whose answer may be lost stays in doubt and says so in either language; one the server
// refused is settled and does not.
TEST_F(BankStatementScreens, TheErrorLineFollowsASwitchOfLanguage)
{
    grantOnly({u"banking.transaction.create"_s});
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    const auto server500 = [] { return tr(u"bank_import.errors.server"_s, {{u"code"_s, u"500"_s}}); };
    const auto inDoubt = [] { return tr(u"bank_import.import_in_doubt"_s); };
    struct Case {
        const char* name;
        std::function<void(StatementImportController&)> fail;
        std::function<QString()> words;
        bool leftInDoubt;
    };
    const std::vector<Case> cases = {
        {"a file of the wrong type",
            [&](StatementImportController& ctl) {
                const QString wrong = platform->directories().documents() + u"/statement.pdf"_s;
                QFile(statementPath).copy(wrong);
                wait(ctl.readFile(wrong));
            },
            [] { return tr(u"bank_import.errors.file_type"_s); }, false},
        {"a preview the server fails",
            [&](StatementImportController& ctl) {
                standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/preview", 500, QJsonObject{}});
                wait(ctl.readFile(statementPath));
            },
            server500, false},
        {"an import whose answer may be lost",
            [&](StatementImportController& ctl) {
                wait(ctl.readFile(statementPath));
                standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 500, QJsonObject{}});
                wait(ctl.importAsync());
            },
            [&] { return server500() + u"\n"_s + inDoubt(); }, true},
        {"an import the server refused",
            [&](StatementImportController& ctl) {
                wait(ctl.readFile(statementPath));
                standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 403, QJsonObject{}});
                wait(ctl.importAsync());
            },
            [] { return tr(u"bank_import.errors.forbidden"_s); }, false},
        {"the earlier import sent first",
            [&](StatementImportController& ctl) {
                wait(ctl.readFile(statementPath));
                standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 0, {}, 0, true, 1});
                wait(ctl.importAsync());
                ctl.setChosen(0, false);
                wait(ctl.importAsync());
            },
            [] { return tr(u"bank_import.earlier_import_sent"_s, {{u"count"_s, Fmt::count(3)}}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoneyWrites::clearForTests();
        StatementImportController ctl;
        ASSERT_NO_FATAL_FAILURE(openOn(ctl, accountId));
        c.fail(ctl);
        const QString before = ctl.errorText();
        ASSERT_EQ(before.toStdString(), c.words().toStdString());
        EXPECT_EQ(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)), c.leftInDoubt);
        QSignalSpy told(&ctl, &FormState::errorTextChanged);
        {
            test::LanguageScope switched(other);
            EXPECT_EQ(ctl.errorText().toStdString(), c.words().toStdString());
            EXPECT_NE(ctl.errorText(), before);
            EXPECT_GE(told.count(), 1) << "the page reads the line again";
        }
        EXPECT_EQ(ctl.errorText().toStdString(), before.toStdString());
    }
    MoneyWrites::clearForTests();
}

// An import whose answer was lost goes again as it went, whatever is chosen by then.
// When the rows chosen now are other rows, the page does not report them imported: it
// says the earlier import is recorded and the chosen rows were not sent, and drops a
// preview read before those rows were booked, so the file read again flags them.
TEST_F(BankStatementScreens, AnEarlierImportSentFirstIsNotReportedAsTheRowsChosenNow)
{
    grantOnly({u"banking.transaction.create"_s});
    StatementImportController ctl;
    openOn(ctl, accountId);
    wait(ctl.readFile(statementPath));
    ASSERT_EQ(ctl.chosenCount(), 3) << qPrintable(ctl.errorText());
    ctl.setChosen(2, false);
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/accounts/ba-1/import/confirm", 0, {}, 0, true, 1});
    QSignalSpy saved(&ctl, &FormController::saved);
    wait(ctl.importAsync());
    ASSERT_TRUE(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)));

    ctl.setChosen(0, false);
    ctl.setChosen(2, true);
    SnackBus::resetForTests();
    wait(ctl.importAsync());
    const auto sent = server.requestsTo("POST", "/api/banking/accounts/ba-1/import/confirm");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_FALSE(MoneyWrites::inDoubt(BankImportApi::importKey(u"ba-1"_s)));
    EXPECT_TRUE(saved.isEmpty()) << "the page stays open";
    EXPECT_NE(SnackBus::instance().lastText(), tr(u"bank_import.imported"_s, {{u"count"_s, Fmt::count(2)}}));
    EXPECT_EQ(ctl.state(), u"pick"_s);
    EXPECT_EQ(ctl.errorText(), tr(u"bank_import.earlier_import_sent"_s, {{u"count"_s, Fmt::count(2)}}));

    wait(ctl.readFile(statementPath));
    EXPECT_EQ(ctl.duplicates(), 2) << "the two rows the earlier import booked";
    EXPECT_EQ(ctl.chosenCount(), 1);
}

TEST(BankStatementRows, ADateThatDoesNotParseIsShownAsSent)
{
    EXPECT_EQ(StatementImportController::dateText(u"2026-12-01"_s), Fmt::date(QDate(2026, 12, 1)));
    EXPECT_EQ(StatementImportController::dateText(u"2026-12-01T10:00:00.000"_s), Fmt::date(QDate(2026, 12, 1)));
    EXPECT_EQ(StatementImportController::dateText(u"01/12/26"_s), u"01/12/26"_s);
}

// The server writes a movement's time without an offset in the company's zone: the row
// is on that day on a computer in any zone, evening and small hours alike; a time with
// an offset is that moment, on the company's day.
TEST(BankStatementRows, ATimeWithoutAnOffsetIsTheCompanysDayWhateverTheComputersZone)
{
    const struct {
        const char16_t* sent;
        QDate day;
    } cases[] = {
        {u"2026-12-31T23:30:00.000", QDate(2026, 12, 31)},
        {u"2026-12-01T00:15:00", QDate(2026, 12, 1)},
        {u"2026-11-30T20:00:00.000Z", QDate(2026, 12, 1)},
        {u"2026-12-01", QDate(2026, 12, 1)},
    };
    for (const char* zone : {"UTC", "America/Los_Angeles", "Asia/Tokyo", "Asia/Dhaka"}) {
        const ScopedTimeZone machine(zone);
        for (const auto& c : cases)
            EXPECT_EQ(StatementImportController::dateText(QString::fromUtf16(c.sent)), Fmt::date(c.day))
                << QString::fromUtf16(c.sent).toStdString() << " on a computer in " << zone;
    }
}

class MatchScreen : public BankStatementScreens {
protected:
    // The page on the account with both movements offered, its two fetches answered.
    void openOnMatchable(MatchReconcileController& ctl)
    {
        grantOnly({u"banking.transaction.reconcile"_s});
        seedMatchable();
        openOn(ctl, accountId);
        ASSERT_TRUE(spinUntil([&] { return ctl.transactions().size() == 2 && ctl.summaryState() == u"figures"_s; }));
    }
    void seedMatchable()
    {
        standIn.seedRecord("/banking/transactions", "bt-1",
            QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-05T00:00:00.000"_s},
                {u"creditAmount"_s, 1200}, {u"description"_s, u"Rahim paid"_s}});
        standIn.seedRecord("/banking/transactions", "bt-2",
            QJsonObject{{u"bankAccountId"_s, u"ba-1"_s}, {u"transactionDate"_s, u"2026-12-06T00:00:00.000"_s},
                {u"creditAmount"_s, 700}, {u"description"_s, u"Karim paid"_s}});
        standIn.seedRecord("/accounting/invoices", "inv-1",
            QJsonObject{{u"invoiceNumber"_s, u"INV-0001"_s}, {u"totalAmount"_s, 1200}, {u"paidAmount"_s, 0}});
        standIn.seedRecord("/accounting/invoices", "inv-2",
            QJsonObject{{u"invoiceNumber"_s, u"INV-0002"_s}, {u"totalAmount"_s, 900}, {u"paidAmount"_s, 200}});
    }
};

TEST_F(MatchScreen, TransactionsWithCandidatesComeFirstAndTheCountsAreTheirs)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    server.on("GET", "/api/banking/accounts/ba-1/match-suggestions",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"transactions"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"t1"_s}, {u"creditAmount"_s, 10},
                           {u"suggestions"_s, QJsonArray{QJsonObject{{u"invoiceId"_s, u"i1"_s}, {u"score"_s, 0.857}}}}},
                QJsonObject{{u"id"_s, u"t2"_s}, {u"debitAmount"_s, 5}},
                QJsonObject{{u"id"_s, u"t3"_s}, {u"creditAmount"_s, 9},
                    {u"suggestions"_s, QJsonArray{QJsonObject{{u"invoiceId"_s, u"i2"_s}, {u"reason"_s, u"Same customer"_s}}}}}}}}}}));
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"list"_s && ctl.summaryState() == u"figures"_s; }));
    QStringList order;
    for (const QVariant& t : ctl.transactions())
        order << t.toMap().value(u"id"_s).toString();
    EXPECT_EQ(order, (QStringList{u"t1"_s, u"t3"_s, u"t2"_s}));
    EXPECT_EQ(ctl.matchedText(), Fmt::count(2));
    EXPECT_EQ(ctl.unmatchedText(), Fmt::count(1));
    const QVariantMap first = ctl.transactions()[0].toMap().value(u"candidates"_s).toList()[0].toMap();
    EXPECT_EQ(first.value(u"note"_s).toString(), tr(u"bank_import.score"_s, {{u"score"_s, Fmt::count(86) + u"%"_s}}));
    EXPECT_EQ(ctl.transactions()[1].toMap().value(u"candidates"_s).toList()[0].toMap().value(u"note"_s), u"Same customer"_s);
    EXPECT_EQ(ctl.transactions()[2].toMap().value(u"amountText"_s).toString(), u"-"_s + Fmt::money(5));
    EXPECT_EQ(ctl.summaryMap().value(u"bookBalance"_s).toString(), Fmt::money(5000));
}

TEST(MatchFigures, ScoresAndTheDifferenceTest)
{
    struct Score {
        double score;
        QString shown;
    };
    for (const Score& s : {Score{0.857, Fmt::count(86) + u"%"_s}, Score{86, Fmt::count(86)}, Score{1, Fmt::count(100) + u"%"_s},
             Score{1.4, Fmt::count(1)}, Score{0, Fmt::count(0) + u"%"_s}})
        EXPECT_EQ(MatchReconcileController::scoreText(s.score), s.shown) << s.score;
    for (const double settled : {0.0, 0.004, -0.004, 0.0049})
        EXPECT_TRUE(MatchReconcileController::differenceSettled(settled)) << settled;
    for (const double open : {0.01, -0.01, 0.005, 250.0})
        EXPECT_FALSE(MatchReconcileController::differenceSettled(open)) << open;
}

TEST_F(MatchScreen, OneApplyAtATimeThenARefreshAndThePull)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    seedMatchable();
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"list"_s && ctl.summaryState() == u"figures"_s; }));
    ASSERT_EQ(ctl.transactions().size(), 2);
    EXPECT_EQ(ctl.summaryMap().value(u"settled"_s), false);
    EXPECT_EQ(ctl.applyBody(u"bt-1"_s, u"inv-1"_s),
        tr(u"bank_import.apply_body"_s, {{u"amount"_s, Fmt::money(1200)}, {u"invoice"_s, u"INV-0001"_s}}));

    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/bt-1/apply-match", 0, {}, 300});
    QSignalSpy notices(&ctl, &FormController::notice);
    auto first = ctl.applyAsync(u"bt-1"_s, u"inv-1"_s);
    EXPECT_EQ(ctl.applyingId(), u"bt-1"_s);
    // A second apply while the first runs sends nothing.
    wait(ctl.applyAsync(u"bt-2"_s, u"inv-1"_s));
    wait(std::move(first));
    EXPECT_TRUE(ctl.applyingId().isEmpty());
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/transactions/bt-1/apply-match").size(), 1u);
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/transactions/bt-2/apply-match").size(), 0u);
    ASSERT_GE(notices.size(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"success"_s);
    EXPECT_TRUE(notices[0][0].toString().contains(u"PAY-"_s)) << qPrintable(notices[0][0].toString());
    // The refresh: the matched transaction is gone; the pull, awaited before the ring
    // went, brought the server's matched movement home.
    ASSERT_TRUE(spinUntil([&] { return ctl.transactions().size() == 1; }));
    EXPECT_EQ(value(u"SELECT is_reconciled FROM bank_transactions WHERE remote_id = 'bt-1'"_s).toInt(), 1);

    // A refused apply says why and leaves the list as it was.
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/bt-2/apply-match", 403, QJsonObject{}});
    notices.clear();
    wait(ctl.applyAsync(u"bt-2"_s, u"inv-2"_s));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), tr(u"bank_import.errors.forbidden"_s));
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_EQ(ctl.transactions().size(), 1);
}

// A sign-out or a switch to another company while a match is on its way: the next
// session is not told it was applied (nor that it failed), and the old account's
// proposals are not read again under it.
TEST_F(MatchScreen, AnApplyWhoseSessionEndsOnTheWayIsNotToldInTheNext)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    seedMatchable();
    for (const int status : {0, 403}) {
        SCOPED_TRACE(status ? "refused" : "applied");
        // Each case on a page opened in the session open then: a page of an ended
        // session sends no apply at all.
        MatchReconcileController ctl;
        openOn(ctl, accountId);
        const QString txn = status ? u"bt-2"_s : u"bt-1"_s;
        ASSERT_TRUE(spinUntil([&] {
            const QVariantList shown = ctl.transactions();
            return std::any_of(shown.begin(), shown.end(), [&](const QVariant& t) { return t.toMap().value(u"id"_s) == txn; });
        }));
        const char* path = status ? "/banking/transactions/bt-2/apply-match" : "/banking/transactions/bt-1/apply-match";
        standIn.inject(SyncStandIn::Fault{"POST", path, status, QJsonObject{}, 300});
        QSignalSpy notices(&ctl, &FormController::notice);
        const size_t asked = server.requestsTo("GET", "/api/banking/accounts/ba-1/match-suggestions").size();
        auto applying = ctl.applyAsync(status ? u"bt-2"_s : u"bt-1"_s, status ? u"inv-2"_s : u"inv-1"_s);
        // On its way: one that ends before it leaves is not sent at all.
        ASSERT_TRUE(spinUntil([&] { return !server.requestsTo("POST", "/api" + std::string(path)).empty(); }));
        ScopeTicket::endSession();
        wait(std::move(applying));
        spinFor(100);
        EXPECT_EQ(notices.size(), 0) << qPrintable(notices.isEmpty() ? QString() : notices[0][0].toString());
        EXPECT_EQ(server.requestsTo("GET", "/api/banking/accounts/ba-1/match-suggestions").size(), asked);
        EXPECT_TRUE(ctl.applyingId().isEmpty());
        EXPECT_EQ(server.requestsTo("POST", "/api" + std::string(path)).size(), 1u) << "the match went";
    }
}

// A refresh asked while an apply is on its way may be answered with the list as it was
// before the apply: the refresh that follows the apply is not lost behind it, so the
// matched movement is not offered for a second payment.
TEST_F(MatchScreen, ARefreshDuringAnApplyIsReadAgainOnceTheApplyIsIn)
{
    seedMatchable();
    grantOnly({u"banking.transaction.reconcile"_s});
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.transactions().size() == 2 && ctl.summaryState() == u"figures"_s; }));

    RouteHold hold("GET", "/api/banking/accounts/ba-1/match-suggestions");
    server.setMiddleware(hold.middleware());
    ctl.refresh();
    ASSERT_TRUE(hold.waitHeld(1, 30000)); // read before the apply, answered after it
    wait(ctl.applyAsync(u"bt-1"_s, u"inv-1"_s));
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/transactions/bt-1/apply-match").size(), 1u);
    hold.release();
    ASSERT_TRUE(spinUntil([&] { return hold.passed() >= 2 && ctl.transactions().size() == 1; }))
        << "the list after the apply";
    server.setMiddleware({});
    EXPECT_EQ(ctl.transactions()[0].toMap().value(u"id"_s), u"bt-2"_s);
}

// A match whose answer was lost goes again as it went, whatever invoice is chosen next.
// With another invoice chosen, the page names the invoice the payment went to and says
// the chosen one was not paid, never that it was.
TEST_F(MatchScreen, AnEarlierMatchSentFirstIsNotReportedAsTheInvoiceChosenNow)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    seedMatchable();
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.transactions().size() == 2; }));
    standIn.inject(SyncStandIn::Fault{"POST", "/banking/transactions/bt-1/apply-match", 0, {}, 0, true, 1});
    QSignalSpy notices(&ctl, &FormController::notice);
    wait(ctl.applyAsync(u"bt-1"_s, u"inv-1"_s));
    ASSERT_TRUE(MoneyWrites::inDoubt(BankImportApi::applyMatchKey(u"bt-1"_s)));

    notices.clear();
    wait(ctl.applyAsync(u"bt-1"_s, u"inv-2"_s));
    const auto sent = server.requestsTo("POST", "/api/banking/transactions/bt-1/apply-match");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, sent[0].body);
    ASSERT_GE(notices.size(), 1);
    const QString said = notices[0][0].toString();
    EXPECT_EQ(notices[0][1].toString(), u"default"_s) << qPrintable(said);
    EXPECT_EQ(said, tr(u"bank_import.earlier_match_sent"_s, {{u"payment"_s, said.mid(said.indexOf(u"PAY-"_s), 9)},
        {u"amount"_s, Fmt::money(1200)}, {u"invoice"_s, u"INV-0001"_s}, {u"chosen"_s, u"INV-0002"_s}}));
    EXPECT_EQ(standIn.record("inv-2")->body.value(u"paidAmount"_s).toDouble(), 200) << "the chosen invoice is unpaid";
}

TEST_F(MatchScreen, WithoutTheRightOrAServerIdNothingIsApplied)
{
    seedMatchable();
    grantOnly({u"banking.account.view"_s});
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    // Both fetches answered: a late one would land after the requests are cleared below.
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"list"_s && ctl.summaryState() == u"figures"_s; }));
    EXPECT_FALSE(ctl.canReconcile());
    EXPECT_EQ(ctl.transactions().size(), 2); // the candidates still show
    wait(ctl.applyAsync(u"bt-1"_s, u"inv-1"_s));
    EXPECT_EQ(server.requestsTo("POST", "/api/banking/transactions/bt-1/apply-match").size(), 0u);
    // The first page's figures may still be on their way; they are not the unsynced page's.
    ASSERT_TRUE(spinUntil([&] { return ctl.summaryState() == u"figures"_s; }));

    server.clearRequests();
    MatchReconcileController unsynced;
    openOn(unsynced, unsyncedId);
    EXPECT_FALSE(unsynced.synced());
    unsynced.refresh();
    spinFor(50);
    EXPECT_EQ(requestsUnder("/banking"), 0u);
}

TEST_F(MatchScreen, TheTwoFetchesFailApartAndARefreshKeepsTheLastAnswer)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    standIn.inject(SyncStandIn::Fault{"GET", "/banking/accounts/ba-1/match-suggestions", 500, QJsonObject{}});
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"error"_s && ctl.summaryState() == u"figures"_s; }));
    EXPECT_EQ(ctl.suggestionsError(), tr(u"bank_import.errors.server"_s, {{u"code"_s, u"500"_s}}));
    EXPECT_EQ(ctl.matchedText(), u"—"_s);
    // The retry answers; then a failing summary refresh keeps the figures shown.
    standIn.inject(SyncStandIn::Fault{"GET", "/banking/accounts/ba-1/reconciliation-summary", 500, QJsonObject{}});
    ctl.refresh();
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"empty"_s; }));
    spinFor(100);
    EXPECT_EQ(ctl.summaryState(), u"figures"_s);
}

// Both fetches' failures are kept as what happened: the match list's and the figures'
// error lines read in the language of the moment, also after a switch while they show.
TEST_F(MatchScreen, TheFetchesFailuresFollowASwitchOfLanguage)
{
    grantOnly({u"banking.transaction.reconcile"_s});
    const QString other = Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s;
    const auto failed = [] { return tr(u"bank_import.errors.server"_s, {{u"code"_s, u"500"_s}}).toStdString(); };
    standIn.inject(SyncStandIn::Fault{"GET", "/banking/accounts/ba-1/match-suggestions", 500, QJsonObject{}});
    standIn.inject(SyncStandIn::Fault{"GET", "/banking/accounts/ba-1/reconciliation-summary", 500, QJsonObject{}});
    MatchReconcileController ctl;
    openOn(ctl, accountId);
    ASSERT_TRUE(spinUntil([&] { return ctl.suggestionsState() == u"error"_s && ctl.summaryState() == u"error"_s; }));
    const QString before = ctl.suggestionsError();
    ASSERT_EQ(before.toStdString(), failed());
    ASSERT_EQ(ctl.summaryError().toStdString(), failed());
    QSignalSpy told(&ctl, &MatchReconcileController::stateChanged);
    {
        test::LanguageScope switched(other);
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(ctl.suggestionsError().toStdString(), failed());
        EXPECT_EQ(ctl.summaryError().toStdString(), failed());
        EXPECT_NE(ctl.suggestionsError(), before);
    }
    EXPECT_EQ(ctl.suggestionsError(), before);
    EXPECT_EQ(ctl.summaryError(), before);
}

// The page names its account by the server id read as it opened, the account of the
// company whose session read it. A reset of the file in the same session keeps it; after
// a sign-out or a switch to another company the page drops what it showed of it, asks
// the next session nothing about it (no refresh, no apply), and answers asked for before
// show nothing there.
TEST_F(MatchScreen, AnotherCompanysSessionIsNotAskedAboutTheAccountLeft)
{
    MatchReconcileController ctl;
    ASSERT_NO_FATAL_FAILURE(openOnMatchable(ctl));
    const auto asked = [&] { return server.requestsTo("GET", "/api/banking/accounts/ba-1/match-suggestions").size(); };
    ScopeTicket::endScope();
    DbEpoch::advance();
    EXPECT_TRUE(ctl.synced()) << "the file emptied in the same session";
    const size_t beforeReset = asked();
    ctl.refresh();
    ASSERT_TRUE(spinUntil([&] { return asked() == beforeReset + 1 && ctl.transactions().size() == 2; }));

    // Both fetches on their way while the session ends with a switch to another company.
    RouteHold hold("GET", "/api/banking/accounts/ba-1/*", 2);
    server.setMiddleware(hold.middleware());
    ctl.refresh();
    ASSERT_TRUE(hold.waitHeld(2, 30000));
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    DbEpoch::advance();
    EXPECT_FALSE(ctl.synced());
    EXPECT_TRUE(ctl.transactions().isEmpty());
    EXPECT_TRUE(ctl.summaryMap().isEmpty());
    hold.release();
    ASSERT_TRUE(spinUntil([&] { return hold.passed() >= 2; }));
    spinFor(100);
    server.setMiddleware({});
    EXPECT_TRUE(ctl.transactions().isEmpty()) << "the company left's proposals";
    EXPECT_TRUE(ctl.summaryMap().isEmpty()) << "the company left's figures";
    EXPECT_EQ(ctl.matchedText(), u"—"_s);

    const size_t before = server.requests().size();
    ctl.refresh();
    wait(ctl.applyAsync(u"bt-1"_s, u"inv-1"_s));
    spinFor(50);
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_TRUE(server.requestsTo("POST", "/api/banking/transactions/bt-1/apply-match").empty());
}

} // namespace bank_statement_screens_test
} // namespace brovan::test
