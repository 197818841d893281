#include "core/utils/business_day.h"
#include "core/sync/sync_test_env.h"
#include "core/database/db_seeds.h"
#include "core/database/kept_balances.h"
#include "core/sync/apply/change_applier_registry.h"
#include "features/accounting/data/accounting_repository.h"
#include "support/language_scope.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace accounting_repository_test {

using test::wait;

class LocalLedger : public test::SyncTest {
protected:
    AccountingRepository repo() { return AccountingRepository(*db); }
    qint64 account(const QString& code, const QString& name, const QString& type, std::optional<QString> sub = {},
        double opening = 0, bool active = true)
    {
        return exec(u"INSERT INTO accounts (code, name, account_type, sub_type, opening_balance, is_active) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {code, name, type, sub ? QVariant(*sub) : QVariant(), opening, active});
    }
    // One entry with its lines (code, debit, credit, narration).
    struct Line {
        QString code;
        double debit = 0;
        double credit = 0;
        QVariant narration = {};
    };
    qint64 entry(const QDateTime& at, const QString& status, const std::vector<Line>& lines, const QString& no = u"JE"_s,
        const QString& description = u"Entry"_s)
    {
        const qint64 id = exec(u"INSERT INTO journal_entries (entry_no, date, description, status) VALUES (?, ?, ?, ?)"_s,
            {no, at.toSecsSinceEpoch(), description, status});
        for (const Line& l : lines)
            exec(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit, narration) "
                 "VALUES (?, 0, ?, '', ?, ?, ?)"_s,
                {id, l.code, l.debit, l.credit, l.narration});
        return id;
    }
    // A moment at the shop's wall time, whatever zone the machine is in.
    static QDateTime at(int month, int day, int h = 12, int m = 0)
    {
        return QDateTime(QDate(2025, month, day), QTime(h, m), QTimeZone("Asia/Dhaka"));
    }
    // Changes of the server's change log, and a page of them applied as a pull applies it.
    static QJsonObject change(const char16_t* table, const QString& id, QJsonObject row, const char16_t* op = u"U")
    {
        row.insert(u"id"_s, id);
        return QJsonObject{{u"table"_s, QString::fromUtf16(table)}, {u"op"_s, QString::fromUtf16(op)}, {u"rowId"_s, id},
            {u"row"_s, row}};
    }
    static QJsonObject entryRow(const QString& id, const QString& status)
    {
        return change(u"journal_entries", id, {{u"entryNumber"_s, id}, {u"entryDate"_s, u"2026-07-01"_s}, {u"status"_s, status}});
    }
    static QJsonObject lineRow(const QString& id, const QString& entry, const QString& account, const QString& debit,
        const QString& credit)
    {
        return change(u"journal_entry_lines", id, {{u"journalEntryId"_s, entry}, {u"accountId"_s, account},
                                                      {u"debitAmount"_s, debit}, {u"creditAmount"_s, credit}});
    }
    size_t applyPage(const std::vector<QJsonObject>& changes)
    {
        const ChangeApplierRegistry registry = coreChangeAppliers();
        return wait(db->transaction([&](DbConnection& c) { return applyChanges(c, registry, changes); })).size();
    }
    // Every code's balance summed afresh from the lines.
    AccountBalances freshBalances()
    {
        AccountBalances out;
        for (const SqlRow& r : wait(db->query(KeptBalances::freshSumsSql())))
            out.insert(r.at(0).toString(), r.at(1).toDouble());
        return out;
    }
    // The file closed and opened again, as at the next start.
    void reopen()
    {
        service.reset();
        db.reset();
        db = std::make_unique<AppDatabase>();
        lendDatabaseForTests(db.get());
    }
};

// Only posted lines count; drafts and voids still list by date; balances are debit minus
// credit per code; the profit and loss buckets by type alone (5100 as seeded is an
// expense until the server calls it cost of goods), drops figures within 0.001 of zero
// and codes no account has.
TEST_F(LocalLedger, BalancesAndProfitLossCountPostedLinesByType)
{
    // Fresh database: the seed holds 5100 as "expense" / "cogs"; these codes are new.
    account(u"R1"_s, u"Sales"_s, u"revenue"_s);
    account(u"X1"_s, u"Rent"_s, u"expense"_s);
    account(u"X2"_s, u"Tiny"_s, u"expense"_s);
    account(u"A1"_s, u"Till"_s, u"asset"_s, u"cash"_s);
    entry(at(3, 1), u"posted"_s, {{u"A1"_s, 1000, 0}, {u"R1"_s, 0, 1000}});
    entry(at(3, 2), u"posted"_s, {{u"R1"_s, 100, 0}, {u"A1"_s, 0, 100}});
    entry(at(3, 3), u"posted"_s, {{u"5100"_s, 300, 0}, {u"X1"_s, 50, 0}, {u"X2"_s, 0.0005, 0}, {u"ZZ"_s, 9, 0}, {u"A1"_s, 0, 350.0005 + 9}});
    entry(at(3, 4), u"draft"_s, {{u"R1"_s, 0, 7777}});
    entry(at(3, 5), u"void"_s, {{u"R1"_s, 0, 8888}});
    entry(at(3, 6), u"Posted"_s, {{u"R1"_s, 0, 9999}});

    const AccountBalances b = wait(repo().getAccountBalances());
    EXPECT_DOUBLE_EQ(b.value(u"R1"_s), -900);
    EXPECT_DOUBLE_EQ(b.value(u"5100"_s), 300);
    EXPECT_TRUE(b.contains(u"ZZ"_s));

    LocalProfitLoss pl = wait(repo().getLocalProfitLoss());
    ASSERT_EQ(pl.revenue.size(), 1u);
    EXPECT_EQ(pl.revenue[0], LocalProfitLoss::Row(u"Sales"_s, 900));
    ASSERT_EQ(pl.expenses.size(), 2u); // 5100 and Rent, the 0.0005 left out, ZZ unknown
    EXPECT_DOUBLE_EQ(pl.expenses[0].second, 300);
    EXPECT_DOUBLE_EQ(pl.expenses[1].second, 50);
    EXPECT_EQ(pl.cogsTotal(), 0);
    EXPECT_DOUBLE_EQ(pl.grossProfit(), pl.revenueTotal());
    EXPECT_DOUBLE_EQ(pl.netProfit(), 900 - 350);

    exec(u"UPDATE accounts SET account_type = 'cost_of_goods_sold' WHERE code = '5100'"_s);
    pl = wait(repo().getLocalProfitLoss());
    ASSERT_EQ(pl.cogs.size(), 1u);
    EXPECT_DOUBLE_EQ(pl.cogsTotal(), 300);
    EXPECT_DOUBLE_EQ(pl.grossProfit(), 600);

    const auto listed = wait(repo().getJournalEntriesByDateRange(at(3, 4), at(3, 6)));
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].status, u"draft"_s);
    EXPECT_EQ(listed[1].status, u"void"_s);
    EXPECT_TRUE(wait(repo().getJournalEntriesByDateRange(at(3, 4, 12, 1), at(3, 5, 11, 59))).empty());
}

// The balances the file keeps stay what a fresh sum of the lines gives after every kind
// of write the journal takes: lines added to a posted entry and to a draft, a line's
// amount, code or entry changed (and written again as it was), lines deleted, an entry
// posted, voided, renumbered and deleted, lines written before their entry, an entry
// that came posted, a code whose last counted line went, a status in capitals (which
// counts nothing) and a code renamed on every line at once. Figures exact in binary.
TEST_F(LocalLedger, KeptBalancesFollowEveryWriteOfTheJournal)
{
    const auto fresh = [&] {
        AccountBalances out;
        for (const SqlRow& r : wait(db->query(KeptBalances::freshSumsSql())))
            out.insert(r.at(0).toString(), r.at(1).toDouble());
        return out;
    };
    const auto line = [&](qint64 entryId, const QString& code, double debit, double credit) {
        return exec(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit) "
                    "VALUES (?, 0, ?, '', ?, ?)"_s,
            {entryId, code, debit, credit});
    };
    const qint64 a = entry(at(4, 1), u"posted"_s, {{u"K1"_s, 100, 0}, {u"K2"_s, 0, 100}});
    const qint64 b = entry(at(4, 2), u"draft"_s, {{u"K1"_s, 0, 30}, {u"K3"_s, 30, 0}});
    const qint64 late = line(a, u"K4"_s, 2.5, 0);
    const struct {
        const char* what;
        QString sql;
        QVariantList args;
    } steps[] = {
        {"a line's debit changed", u"UPDATE journal_lines SET debit = 40.25 WHERE id = ?"_s, {late}},
        {"a line written again as it was", u"UPDATE journal_lines SET debit = 40.25, narration = 'n' WHERE id = ?"_s, {late}},
        {"a line's code changed", u"UPDATE journal_lines SET account_code = 'K5' WHERE id = ?"_s, {late}},
        {"a line moved to a draft", u"UPDATE journal_lines SET journal_entry_id = ? WHERE id = ?"_s, {b, late}},
        {"the draft posted", u"UPDATE journal_entries SET status = 'posted' WHERE id = ?"_s, {b}},
        {"the line moved back", u"UPDATE journal_lines SET journal_entry_id = ? WHERE id = ?"_s, {a, late}},
        {"a posted entry voided", u"UPDATE journal_entries SET status = 'voided' WHERE id = ?"_s, {a}},
        {"a void posted again", u"UPDATE journal_entries SET status = 'posted' WHERE id = ?"_s, {a}},
        {"a posted entry renumbered", u"UPDATE journal_entries SET id = 900 WHERE id = ?"_s, {b}},
        {"lines written before their entry", u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, "
                                             "account_name, debit, credit) VALUES (901, 0, 'K6', '', 7, 0), (901, 0, 'K2', '', 0, 7)"_s, {}},
        {"their entry comes posted", u"INSERT INTO journal_entries (id, entry_no, date, description, status) "
                                     "VALUES (901, 'JE', 0, 'e', 'posted')"_s, {}},
        {"a line deleted", u"DELETE FROM journal_lines WHERE id = ?"_s, {late}},
        {"lines deleted by code", u"DELETE FROM journal_lines WHERE account_code = 'K6'"_s, {}},
        {"a posted entry deleted, its lines left", u"DELETE FROM journal_entries WHERE id = 900"_s, {}},
        {"every entry back to draft", u"UPDATE journal_entries SET status = 'draft'"_s, {}},
        {"every entry posted", u"UPDATE journal_entries SET status = 'posted'"_s, {}},
        {"a status written in capitals", u"UPDATE journal_entries SET status = 'Posted' WHERE id = ?"_s, {a}},
        {"and as it is counted", u"UPDATE journal_entries SET status = 'posted' WHERE id = ?"_s, {a}},
        {"a code renamed on every line at once", u"UPDATE journal_lines SET account_code = 'K7' WHERE account_code = 'K1'"_s, {}},
        {"and back", u"UPDATE journal_lines SET account_code = 'K1' WHERE account_code = 'K7'"_s, {}},
    };
    for (const auto& step : steps) {
        exec(step.sql, step.args);
        const AccountBalances kept = wait(repo().getAccountBalances());
        EXPECT_EQ(kept, fresh()) << step.what;
    }
    const AccountBalances end = wait(repo().getAccountBalances());
    EXPECT_EQ(end.value(u"K1"_s), 100);
    EXPECT_EQ(end.value(u"K2"_s), -107);
    EXPECT_FALSE(end.contains(u"K3"_s)) << "its entry was deleted";
    EXPECT_FALSE(end.contains(u"K5"_s)) << "its line went";
    EXPECT_FALSE(end.contains(u"K6"_s)) << "its lines went";
}

// The change log writes the journal as the server sends it, each change in a savepoint
// and without a statement journal: a second line of a code already kept, a line that
// changes its amount, an entry voided and a line's deletion keep the balances a fresh
// sum gives, and a failing change leaves them as they were.
TEST_F(LocalLedger, KeptBalancesFollowTheChangeLog)
{
    account(u"K1"_s, u"Cash"_s, u"asset"_s);
    account(u"K2"_s, u"Sales"_s, u"revenue"_s);
    exec(u"UPDATE accounts SET remote_id = code WHERE code IN ('K1', 'K2')"_s);
    const struct {
        const char* what;
        std::vector<QJsonObject> changes;
        size_t failures;
    } pages[] = {
        {"two entries", {entryRow(u"e1"_s, u"posted"_s), lineRow(u"l1"_s, u"e1"_s, u"K1"_s, u"100"_s, u"0"_s),
                            lineRow(u"l2"_s, u"e1"_s, u"K2"_s, u"0"_s, u"100"_s), entryRow(u"e2"_s, u"posted"_s),
                            lineRow(u"l3"_s, u"e2"_s, u"K1"_s, u"20.5"_s, u"0"_s),
                            lineRow(u"l4"_s, u"e2"_s, u"K2"_s, u"0"_s, u"20.5"_s)}, 0},
        {"a line's amount changed, and one written again as it was",
            {lineRow(u"l3"_s, u"e2"_s, u"K1"_s, u"30.25"_s, u"0"_s), lineRow(u"l1"_s, u"e1"_s, u"K1"_s, u"100"_s, u"0"_s)}, 0},
        {"an entry voided", {entryRow(u"e1"_s, u"voided"_s)}, 0},
        {"a line deleted", {change(u"journal_entry_lines", u"l4"_s, {}, u"D")}, 0},
        {"a line of an unknown account beside a good one",
            {lineRow(u"l5"_s, u"e2"_s, u"NONE"_s, u"1"_s, u"0"_s), lineRow(u"l6"_s, u"e2"_s, u"K2"_s, u"0"_s, u"30.25"_s)}, 1},
    };
    for (const auto& page : pages) {
        EXPECT_EQ(applyPage(page.changes), page.failures) << page.what;
        EXPECT_EQ(wait(repo().getAccountBalances()), freshBalances()) << page.what;
    }
    const AccountBalances end = wait(repo().getAccountBalances());
    EXPECT_EQ(end.value(u"K1"_s), 30.25);
    EXPECT_EQ(end.value(u"K2"_s), -30.25);
}

// A file whose balances are missing or were emptied by hand (written before they were
// kept) gets them summed at its next opening; a reset empties them with the journal.
TEST_F(LocalLedger, KeptBalancesAreMadeAtOpeningAndEmptiedWithTheJournal)
{
    entry(at(4, 1), u"posted"_s, {{u"K1"_s, 12.5, 0}, {u"K2"_s, 0, 12.5}});
    wait(db->run([](DbConnection& c) {
        KeptBalances::removeTriggers(c);
        c.executeScript(u"DROP TABLE account_balances"_s);
    }));
    entry(at(4, 2), u"posted"_s, {{u"K1"_s, 1, 0}, {u"K2"_s, 0, 1}}); // written by a build without them
    reopen();
    const AccountBalances b = wait(repo().getAccountBalances());
    EXPECT_EQ(b.value(u"K1"_s), 13.5);
    EXPECT_EQ(b.value(u"K2"_s), -13.5);
    EXPECT_TRUE(wait(db->run([](DbConnection& c) { return KeptBalances::installed(c); })));

    wait(db->run([](DbConnection& c) { DbSeeds::resetForLogin(c, std::nullopt); }));
    EXPECT_TRUE(wait(repo().getAccountBalances()).isEmpty());
    entry(at(4, 3), u"posted"_s, {{u"K1"_s, 2, 0}, {u"K2"_s, 0, 2}});
    EXPECT_EQ(wait(repo().getAccountBalances()).value(u"K1"_s), 2) << "kept again after the reset";
}

// A file whose triggers an earlier build wrote otherwise (here one whose first step says
// OR IGNORE, which the change log's OR FAIL overrides, so a second line of a code already
// kept would fail) gets this build's triggers and its balances summed afresh at its next
// opening; until then the balances are summed from the lines.
TEST_F(LocalLedger, KeptBalancesOfAnEarlierBuildsTriggersAreWrittenAgainAtOpening)
{
    account(u"K1"_s, u"Cash"_s, u"asset"_s);
    account(u"K2"_s, u"Sales"_s, u"revenue"_s);
    exec(u"UPDATE accounts SET remote_id = code WHERE code IN ('K1', 'K2')"_s);
    entry(at(4, 1), u"posted"_s, {{u"K1"_s, 12.5, 0}, {u"K2"_s, 0, 12.5}});
    wait(db->run([](DbConnection& c) {
        c.executeScript(u"DROP TRIGGER account_balances_line_added"_s);
        c.executeScript(u"CREATE TRIGGER account_balances_line_added AFTER INSERT ON journal_lines WHEN "
                        "(SELECT status FROM journal_entries WHERE id = NEW.journal_entry_id) = 'posted' BEGIN\n"
                        "  INSERT OR IGNORE INTO account_balances (account_code) SELECT NEW.account_code WHERE 1;\n"
                        "  UPDATE account_balances SET balance = balance + COALESCE(NEW.debit - NEW.credit, 0), "
                        "lines = lines + 1 WHERE account_code = NEW.account_code AND 1;\nEND"_s);
        // Sums this build cannot vouch for, kept by triggers not its own.
        c.execute(u"UPDATE account_balances SET balance = balance + 7 WHERE account_code = 'K1'"_s);
    }));
    EXPECT_FALSE(wait(db->run([](DbConnection& c) { return KeptBalances::installed(c); })));
    EXPECT_EQ(wait(repo().getAccountBalances()), freshBalances()) << "not read from triggers this build did not write";

    reopen();
    EXPECT_TRUE(wait(db->run([](DbConnection& c) { return KeptBalances::installed(c); })));
    EXPECT_EQ(wait(repo().getAccountBalances()).value(u"K1"_s), 12.5) << "summed afresh";
    EXPECT_EQ(applyPage({entryRow(u"e1"_s, u"posted"_s), lineRow(u"l1"_s, u"e1"_s, u"K1"_s, u"100"_s, u"0"_s),
                  lineRow(u"l2"_s, u"e1"_s, u"K2"_s, u"0"_s, u"100"_s)}),
        0u);
    const AccountBalances b = wait(repo().getAccountBalances());
    EXPECT_EQ(b, freshBalances());
    EXPECT_EQ(b.value(u"K1"_s), 112.5);
    EXPECT_EQ(b.value(u"K2"_s), -112.5);
}

// The balances merge the posted entries with the lines in entry order: the lines of
// entries that are not posted (first and last among them, posted and later voided,
// deleted) or of no entry at all (before, between and after the posted ones) count
// nowhere, and a code met only there is absent. Codes are compared as written,
// Bengali ones too. Figures worked out by hand, exact in binary.
TEST_F(LocalLedger, BalancesCountOnlyLinesOfEntriesPostedNow)
{
    const QString cash = u"ক্যাশ"_s;
    exec(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit) "
         "VALUES (0, 0, 'GONE', '', 4, 0)"_s); // before every entry
    entry(at(3, 1), u"draft"_s, {{u"C1"_s, 5, 0}, {u"GONE"_s, 1, 0}});
    entry(at(3, 2), u"posted"_s, {{u"C1"_s, 100, 0}, {cash, 0, 100}});
    entry(at(3, 3), u"voided"_s, {{u"C1"_s, 0, 7}});
    entry(at(3, 4), u"posted"_s, {{u"C2"_s, 12.5, 0}, {cash, 0, 12.5}, {u"C1"_s, 0.25, 0}, {cash, 0, 0.25}});
    const qint64 deleted = entry(at(3, 5), u"posted"_s, {{u"C1"_s, 1000, 0}, {u"GONE"_s, 0, 1000}});
    exec(u"DELETE FROM journal_entries WHERE id = ?"_s, {deleted}); // its lines stay behind
    const qint64 laterPosted = entry(at(3, 6), u"draft"_s, {{u"C2"_s, 3, 0}, {u"C1"_s, 0, 3}});
    exec(u"UPDATE journal_entries SET status = 'posted' WHERE id = ?"_s, {laterPosted});
    const qint64 laterVoided = entry(at(3, 7), u"posted"_s, {{u"C2"_s, 50, 0}, {u"GONE"_s, 0, 50}});
    exec(u"UPDATE journal_entries SET status = 'voided' WHERE id = ?"_s, {laterVoided});
    entry(at(3, 8), u"draft"_s, {{u"C2"_s, 1, 0}, {u"GONE"_s, 0, 1}}); // the last entry
    exec(u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit) "
         "VALUES (?, 0, 'GONE', '', 77, 0)"_s,
        {laterVoided + 100}); // after every entry

    const AccountBalances b = wait(repo().getAccountBalances());
    EXPECT_EQ(b.size(), 3) << QStringList(b.keys()).join(u',').toStdString();
    EXPECT_EQ(b.value(u"C1"_s), 97.25);
    EXPECT_EQ(b.value(u"C2"_s), 15.5);
    EXPECT_EQ(b.value(cash), -112.75);
    EXPECT_FALSE(b.contains(u"GONE"_s));

    // No posted entry at all: no balance, however many lines.
    exec(u"UPDATE journal_entries SET status = 'draft'"_s);
    EXPECT_TRUE(wait(repo().getAccountBalances()).isEmpty());
}

// A later account of the same code wins; the pure computation needs no database.
TEST(LocalProfitLossRules, LaterAccountOfACodeWins)
{
    Account a;
    a.code = u"C"_s;
    a.name = u"First"_s;
    a.accountType = u"expense"_s;
    Account b = a;
    b.name = u"Second"_s;
    b.accountType = u"revenue"_s;
    const LocalProfitLoss pl = computeLocalProfitLoss({a, b}, {{u"C"_s, -40}});
    EXPECT_TRUE(pl.expenses.empty());
    ASSERT_EQ(pl.revenue.size(), 1u);
    EXPECT_EQ(pl.revenue[0], LocalProfitLoss::Row(u"Second"_s, 40));
}

// The local profit and loss names its lines in the page's language: an account's
// Bengali name on Bengali pages, its name on English ones (and where it has no other).
TEST(LocalProfitLossRules, LinesAreNamedInThePagesLanguage)
{
    Account rent;
    rent.code = u"5200"_s;
    rent.name = u"Shop rent"_s;
    rent.nameBn = u"দোকান ভাড়া"_s;
    rent.accountType = u"expense"_s;
    Account sales = rent;
    sales.code = u"4100"_s;
    sales.name = u"Sales"_s;
    sales.nameBn = std::nullopt;
    sales.accountType = u"revenue"_s;
    const struct {
        const char16_t* lang;
        const char16_t* rent;
    } cases[] = {{u"bn", u"দোকান ভাড়া"}, {u"en", u"Shop rent"}};
    for (const auto& c : cases) {
        test::LanguageScope page(QString::fromUtf16(c.lang));
        const LocalProfitLoss pl = computeLocalProfitLoss({rent, sales}, {{u"5200"_s, 300}, {u"4100"_s, -900}});
        ASSERT_EQ(pl.expenses.size(), 1u);
        EXPECT_EQ(pl.expenses[0].first, QString::fromUtf16(c.rent));
        ASSERT_EQ(pl.revenue.size(), 1u);
        EXPECT_EQ(pl.revenue[0].first, u"Sales"_s) << "no Bengali name: the name";
    }
}

// The cash book over 1 to 31 March takes whole days of the shop: 28 February 23:59 opens it,
// 1 March 00:00 and 31 March 23:59 are rows, 1 April 00:00 is out; unposted lines count
// nowhere; an empty narration gives the entry's description.
TEST_F(LocalLedger, CashBookDayBoundsOpeningAndNarration)
{
    account(u"C1"_s, u"Cash"_s, u"asset"_s, u"cash"_s, 500);
    entry(at(2, 28, 23, 59), u"posted"_s, {{u"C1"_s, 100, 0}});
    entry(at(3, 1, 0, 0), u"posted"_s, {{u"C1"_s, 40, 0, u"first"_s}}, u"V1"_s);
    entry(at(3, 31, 23, 59), u"posted"_s, {{u"C1"_s, 0, 15, u""_s}}, u"V3"_s, u"Described"_s);
    entry(at(3, 15), u"posted"_s, {{u"C1"_s, 0, 5}}, u"V2"_s, u"Middle"_s);
    entry(at(3, 16), u"draft"_s, {{u"C1"_s, 999, 0}});
    entry(at(4, 1, 0, 0), u"posted"_s, {{u"C1"_s, 70, 0}});

    // The bounds are days, whatever the times passed.
    const CashBookResult r = wait(repo().getCashBook(u"C1"_s, at(3, 1, 18), at(3, 31, 6)));
    EXPECT_DOUBLE_EQ(r.opening, 600);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[0].voucherNo, u"V1"_s);
    EXPECT_EQ(r.lines[0].description, u"first"_s);
    EXPECT_EQ(r.lines[1].description, u"Middle"_s);
    EXPECT_EQ(r.lines[2].description, u"Described"_s);
    EXPECT_EQ(r.lines[2].date, at(3, 31, 23, 59));
    EXPECT_DOUBLE_EQ(r.totalIn, 40);
    EXPECT_DOUBLE_EQ(r.totalOut, 20);
    EXPECT_DOUBLE_EQ(r.closing, r.opening + r.totalIn - r.totalOut);
    EXPECT_EQ(r.source, ReportSource::None);
    EXPECT_FALSE(r.cachedAt);

    // A code no account has: opening 0 and its lines.
    entry(at(3, 2), u"posted"_s, {{u"NOPE"_s, 3, 0}});
    const CashBookResult none = wait(repo().getCashBook(u"NOPE"_s, at(3, 1), at(3, 31)));
    EXPECT_DOUBLE_EQ(none.opening, 0);
    ASSERT_EQ(none.lines.size(), 1u);
    EXPECT_DOUBLE_EQ(none.closing, 3);
}

// Cash and bank accounts: active ones of those sub-types, by code; statement parties:
// customers and "both", by name.
TEST_F(LocalLedger, CashBankAccountsAndStatementCustomers)
{
    account(u"9001"_s, u"Drawer"_s, u"asset"_s, u"cash"_s);
    account(u"9002"_s, u"Old drawer"_s, u"asset"_s, u"cash"_s, 0, false);
    account(u"9003"_s, u"Debtors"_s, u"asset"_s, u"receivable"_s);
    QStringList codes;
    for (const Account& a : wait(repo().getCashBankAccounts()))
        codes << a.code;
    EXPECT_EQ(codes, (QStringList{u"1110"_s, u"1120"_s, u"1130"_s, u"9001"_s})) << qPrintable(codes.join(u','));

    exec(u"INSERT INTO customers (name, contact_type) VALUES ('Zara', 'customer'), ('Abul', 'both'), ('Mita', 'supplier')"_s);
    QStringList names;
    for (const Customer& c : wait(repo().getStatementCustomers()))
        names << c.name;
    EXPECT_EQ(names, (QStringList{u"Abul"_s, u"Zara"_s}));
}

// Top products: drafts and voided sales in their two spellings are out, other letter
// cases count; names merge; at most 20, ties by name; whole local days.
TEST_F(LocalLedger, TopProductsStatusesMergingAndLimit)
{
    const auto invoice = [&](const QString& status, const QDateTime& when) {
        return exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, status, created_at) VALUES ('I', 0, 0, ?, ?)"_s,
            {status, when.toSecsSinceEpoch()});
    };
    const auto item = [&](qint64 inv, const QString& name, double total, double qty = 1) {
        exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 0, ?, ?, 0, ?)"_s,
            {inv, name, qty, total});
    };
    const qint64 live = invoice(u"Pending"_s, at(3, 1, 0, 0));
    item(live, u"Rice"_s, 100, 2);
    item(invoice(u"paid"_s, at(3, 31, 23, 59)), u"Rice"_s, 50, 1);
    item(invoice(u"VOIDED"_s, at(3, 5)), u"Capital"_s, 70);
    item(invoice(u"Voided"_s, at(3, 5)), u"Gone"_s, 900);
    item(invoice(u"draft"_s, at(3, 5)), u"Gone"_s, 900);
    item(invoice(u"Pending"_s, at(4, 1, 0, 0)), u"April"_s, 900);
    item(live, u"Beta"_s, 10);
    item(live, u"Alpha"_s, 10);
    const auto top = wait(repo().getTopProducts(at(3, 1, 15), at(3, 31, 1)));
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].productName, u"Rice"_s);
    EXPECT_DOUBLE_EQ(top[0].total, 150);
    EXPECT_DOUBLE_EQ(top[0].quantity, 3);
    EXPECT_EQ(top[1].productName, u"Capital"_s);
    EXPECT_EQ(top[2].productName, u"Alpha"_s);
    EXPECT_EQ(top[3].productName, u"Beta"_s);

    for (int i = 0; i < 25; ++i)
        item(live, u"P%1"_s.arg(i, 2, 10, QChar(u'0')), 1);
    EXPECT_EQ(wait(repo().getTopProducts(at(3, 1), at(3, 31))).size(), 20u);
}

// A collection is queued with the server's words: "bank" as "bank_transfer", no
// reference key without a reference, the contact only when the customer has a server id.
TEST_F(LocalLedger, CustomerPaymentIsQueuedWithItsPayload)
{
    const qint64 onServer = exec(u"INSERT INTO customers (name, remote_id) VALUES ('Rahim', 'srv-c1')"_s);
    const qint64 local = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    CustomerPaymentsCompanion bank = CustomerPaymentsCompanion::insert(u"AI-1"_s, onServer, 250);
    bank.paymentMethod = u"bank"_s;
    bank.reference = u"TX-9"_s;
    bank.date = at(3, 5, 14, 30);
    const qint64 id = wait(repo().createCustomerPayment(bank));
    const qint64 cash = wait(repo().createCustomerPayment(CustomerPaymentsCompanion::insert(u"AI-2"_s, local, 40)));
    CustomerPaymentsCompanion bkash = CustomerPaymentsCompanion::insert(u"AI-3"_s, local, 1);
    bkash.paymentMethod = u"bkash"_s;
    wait(repo().createCustomerPayment(bkash));

    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].entityType, u"CustomerPayment"_s);
    EXPECT_EQ(rows[0].localId, id);
    const QJsonObject p = QJsonDocument::fromJson(rows[0].payload.toUtf8()).object();
    EXPECT_EQ(p, test::obj(R"({"paymentType":"receipt","contactId":"srv-c1","paymentDate":"2025-03-05T14:30:00.000",
        "amount":250,"paymentMethod":"bank_transfer","referenceNumber":"TX-9","autoConfirm":true})"));
    EXPECT_EQ(p.keys().size(), 7);
    const QJsonObject q = QJsonDocument::fromJson(rows[1].payload.toUtf8()).object();
    EXPECT_EQ(rows[1].localId, cash);
    EXPECT_FALSE(q.contains(u"contactId"_s)) << QJsonDocument(q).toJson().toStdString();
    EXPECT_FALSE(q.contains(u"referenceNumber"_s));
    EXPECT_EQ(q.value(u"paymentMethod"_s).toString(), u"cash"_s);
    EXPECT_EQ(QJsonDocument::fromJson(rows[2].payload.toUtf8()).object().value(u"paymentMethod"_s).toString(), u"bkash"_s);
    EXPECT_EQ(scalar(u"SELECT status FROM customer_payments WHERE id = ?"_s, {cash}).toString(), u"confirmed"_s);
}

// When the queueing fails the payment row goes with it.
TEST_F(LocalLedger, CustomerPaymentRollsBackWhenTheQueueFails)
{
    const qint64 c = exec(u"INSERT INTO customers (name) VALUES ('Rahim')"_s);
    exec(u"CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'full'); END"_s);
    EXPECT_ANY_THROW(wait(repo().createCustomerPayment(CustomerPaymentsCompanion::insert(u"AI-1"_s, c, 10))));
    EXPECT_EQ(scalar(u"SELECT count(*) FROM customer_payments"_s).toInt(), 0);
    EXPECT_TRUE(outbox().empty());
}

// The payment watches follow their tables, newest first.
TEST_F(LocalLedger, PaymentWatchesFollowTheirTables)
{
    const qint64 c = exec(u"INSERT INTO customers (name) VALUES ('Rahim')"_s);
    auto* receipts = repo().watchCustomerPayments(nullptr);
    auto* paid = repo().watchSupplierPayments(nullptr);
    ASSERT_TRUE(test::spinUntil([&] { return receipts->value().empty() && paid->value().empty(); }));
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, amount, date) VALUES ('A', ?, 1, 100), ('B', ?, 2, 200)"_s, {c, c});
    exec(u"INSERT INTO supplier_payments (payment_no, supplier_id, amount) VALUES ('S', ?, 3)"_s, {c});
    ASSERT_TRUE(test::spinUntil([&] { return receipts->value().size() == 2 && paid->value().size() == 1; }));
    EXPECT_EQ(receipts->value()[0].paymentNo, u"B"_s);
    delete receipts;
    delete paid;
}

} // namespace accounting_repository_test
} // namespace brovan
