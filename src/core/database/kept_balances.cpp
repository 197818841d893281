#include "core/database/kept_balances.h"

#include "core/database/db_connection.h"

#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace brovan::KeptBalances {

namespace {

// This SQLite has no upsert: a missing balance row is made first, then adjusted.
// Amounts are read as the trial balance always read them: debit - credit, a NULL
// counting nothing. Every step is written so that it cannot meet a constraint, and
// says FAIL: a statement whose triggers may abort keeps a journal of its own, whose
// pages this SQLCipher encrypts one by one, and the journal's writes would cost
// several times what they do without the balances.
QString posted(const QString& row)
{
    return u"(SELECT status FROM journal_entries WHERE id = %1.journal_entry_id) = 'posted'"_s.arg(row);
}

// One line (`row` is NEW or OLD) added to or taken from its code's balance; `when` is
// "1" where the trigger's own WHEN already asked whether its entry is posted.
QString addLine(const QString& row, const QString& when)
{
    return u"INSERT OR FAIL INTO account_balances (account_code) SELECT %1.account_code WHERE %2 "
           "AND NOT EXISTS (SELECT 1 FROM account_balances WHERE account_code = %1.account_code);\n"
           "  UPDATE OR FAIL account_balances SET balance = balance + COALESCE(%1.debit - %1.credit, 0), lines = lines + 1 "
           "WHERE account_code = %1.account_code AND %2;\n"_s
        .arg(row, when);
}

QString removeLine(const QString& row, const QString& when)
{
    return u"UPDATE OR FAIL account_balances SET balance = balance - COALESCE(%1.debit - %1.credit, 0), lines = lines - 1 "
           "WHERE account_code = %1.account_code AND %2;\n"_s
        .arg(row, when);
}

// Every line of entry `id` added (sign +) or taken away (sign -), when `when` holds.
QString entryLines(const QString& id, QChar sign, const QString& when)
{
    const QString lines = u"FROM journal_lines WHERE journal_entry_id = %1 AND %2"_s.arg(id, when);
    return u"INSERT OR FAIL INTO account_balances (account_code) SELECT DISTINCT account_code %1 "
           "AND account_code NOT IN (SELECT account_code FROM account_balances);\n"
           "  UPDATE OR FAIL account_balances SET balance = balance %2 COALESCE((SELECT SUM(debit - credit) %1 "
           "AND account_code = account_balances.account_code), 0), lines = lines %2 (SELECT count(*) %1 "
           "AND account_code = account_balances.account_code) "
           "WHERE account_code IN (SELECT account_code %1);\n"_s
        .arg(lines, QString(sign));
}

struct Trigger {
    const char16_t* name;
    QString sql;
};

const std::vector<Trigger>& triggers()
{
    static const std::vector<Trigger> all = [] {
        std::vector<Trigger> t;
        t.push_back({u"account_balances_line_added",
            u"AFTER INSERT ON journal_lines WHEN "_s + posted(u"NEW"_s) + u" BEGIN\n  "_s + addLine(u"NEW"_s, u"1"_s)
                + u"END"_s});
        t.push_back({u"account_balances_line_removed",
            u"AFTER DELETE ON journal_lines WHEN "_s + posted(u"OLD"_s) + u" BEGIN\n  "_s
                + removeLine(u"OLD"_s, u"1"_s) + u"END"_s});
        // Only a change of what counts: a change log that writes a line again as it was
        // leaves its balance as it was, to the last bit.
        t.push_back({u"account_balances_line_changed",
            u"AFTER UPDATE OF journal_entry_id, account_code, debit, credit ON journal_lines "
            "WHEN OLD.journal_entry_id IS NOT NEW.journal_entry_id OR OLD.account_code IS NOT NEW.account_code "
            "OR OLD.debit IS NOT NEW.debit OR OLD.credit IS NOT NEW.credit BEGIN\n  "_s
                + removeLine(u"OLD"_s, posted(u"OLD"_s)) + u"  "_s + addLine(u"NEW"_s, posted(u"NEW"_s)) + u"END"_s});
        // Lines written before their entry count from the moment it comes posted.
        t.push_back({u"account_balances_entry_added",
            u"AFTER INSERT ON journal_entries WHEN NEW.status = 'posted' BEGIN\n  "_s
                + entryLines(u"NEW.id"_s, u'+', u"1"_s) + u"END"_s});
        t.push_back({u"account_balances_entry_removed",
            u"AFTER DELETE ON journal_entries WHEN OLD.status = 'posted' BEGIN\n  "_s
                + entryLines(u"OLD.id"_s, u'-', u"1"_s) + u"END"_s});
        // Posted, voided, back to draft, or renumbered: the old entry's lines go, the new
        // one's come.
        t.push_back({u"account_balances_entry_changed",
            u"AFTER UPDATE OF id, status ON journal_entries "
            "WHEN OLD.id IS NOT NEW.id OR (OLD.status IS 'posted') IS NOT (NEW.status IS 'posted') BEGIN\n  "_s
                + entryLines(u"OLD.id"_s, u'-', u"OLD.status IS 'posted'"_s) + u"  "_s
                + entryLines(u"NEW.id"_s, u'+', u"NEW.status IS 'posted'"_s) + u"END"_s});
        return t;
    }();
    return all;
}

// The statement that makes trigger `t`, word for word as the file keeps it in
// sqlite_master, so an opening can tell whether the file's triggers are this build's.
QString createSql(const Trigger& t)
{
    return u"CREATE TRIGGER "_s + QString::fromUtf16(t.name) + u' ' + t.sql;
}

bool hasJournal(DbConnection& c)
{
    return c.tableExists(u"journal_lines"_s) && c.tableExists(u"journal_entries"_s);
}

} // namespace

QString freshSumsSql()
{
    return u"SELECT l.account_code, COALESCE(SUM(l.debit - l.credit), 0), count(*) FROM journal_lines l "
           "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE e.status = 'posted' GROUP BY l.account_code"_s;
}

QString keptSql()
{
    return u"SELECT account_code, balance FROM account_balances WHERE lines > 0"_s;
}

bool hasTriggers(QStringView table)
{
    return table == u"journal_lines" || table == u"journal_entries";
}

void install(DbConnection& c)
{
    if (!hasJournal(c))
        return;
    c.transaction([](DbConnection& c) {
        // `lines` counts the lines a balance adds: a code whose last counted line went
        // has no balance at all, as when its lines are summed afresh.
        c.executeScript(u"CREATE TABLE IF NOT EXISTS account_balances (account_code TEXT NOT NULL PRIMARY KEY, "
                        "balance REAL NOT NULL DEFAULT 0, lines INTEGER NOT NULL DEFAULT 0)"_s);
        // Written afresh: one of the same name written otherwise (by an earlier build) may
        // not be kept, as a step that says OR IGNORE fails under the change log's OR FAIL.
        removeTriggers(c);
        for (const Trigger& t : triggers())
            c.executeScript(createSql(t));
        c.execute(u"DELETE FROM account_balances"_s);
        c.execute(u"INSERT INTO account_balances (account_code, balance, lines) "_s + freshSumsSql());
    });
}

void removeTriggers(DbConnection& c)
{
    for (const Trigger& t : triggers())
        c.executeScript(u"DROP TRIGGER IF EXISTS "_s + QString::fromUtf16(t.name));
}

bool installed(DbConnection& c)
{
    if (!c.tableExists(u"account_balances"_s))
        return false;
    // Each trigger as this build writes it (its text names it): the name alone would keep
    // one an earlier build wrote otherwise.
    QStringList marks;
    QVariantList texts;
    for (const Trigger& t : triggers()) {
        marks << u"?"_s;
        texts << createSql(t);
    }
    return c.scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND sql IN ("_s + marks.join(u", "_s)
               + u')',
               texts)
               .toInt()
        == int(triggers().size());
}

void ensure(DbConnection& c)
{
    if (hasJournal(c) && !installed(c))
        install(c);
}

} // namespace brovan::KeptBalances
