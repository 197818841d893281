#include "core/database/schema_migrator.h"

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/db_seeds.h"
#include "core/database/kept_balances.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

int SchemaMigrator::migrate(DbConnection& c)
{
    const int from = c.userVersion();
    if (from >= schemaVersion) {
        // Current (a newer file keeps its version), yet it may still lack a table: made
        // by a build without that area, or damaged by hand. Only missing ones are made.
        if (from > 0)
            c.transaction([](DbConnection& c) {
                completeMissing(c);
                KeptBalances::ensure(c);
            });
        return from;
    }
    c.transaction([&](DbConnection& c) {
        if (from == 0) {
            createAll(c);
            DbSeeds::seedDefaultAccounts(c);
            DbSeeds::seedDefaultSettings(c);
        } else {
            // A step may rebuild a journal table, which would drop the triggers on it
            // and leave the others naming a table gone: they come back, and the
            // balances are summed afresh, once the steps are done.
            KeptBalances::removeTriggers(c);
            upgrade(c, from);
            completeMissing(c);
        }
        KeptBalances::install(c);
        c.setUserVersion(schemaVersion);
    });
    return from;
}

void SchemaMigrator::createAll(DbConnection& c)
{
    for (const TableMeta* t : allTableMetas())
        c.executeScript(t->createSql());
    for (int v = 1; v <= schemaVersion; ++v)
        createIndexes(c, indexList(v));
}

void SchemaMigrator::completeMissing(DbConnection& c)
{
    // A step only creates the tables of its own version: an old file that lacks a table
    // of an earlier version (written by a build without that area, or damaged by hand)
    // would otherwise stay without it for good, and every screen of that area fail.
    // Tables made here take their current definition, which is what the ladder leaves.
    QStringList made;
    for (const TableMeta* t : allTableMetas()) {
        if (!c.tableExists(t->sqlName.toString())) {
            c.executeScript(t->createSql());
            made << t->sqlName.toString();
        }
    }
    for (int v = 1; v <= schemaVersion; ++v)
        createIndexes(c, indexList(v));
    // The system rows come with their tables, as they do at creation.
    if (made.contains(u"accounts"_s))
        DbSeeds::seedDefaultAccounts(c);
    if (made.contains(u"app_settings"_s))
        DbSeeds::seedDefaultSettings(c);
}

void SchemaMigrator::upgrade(DbConnection& c, int from)
{
    for (int step = from + 1; step <= schemaVersion; ++step)
        runStep(c, step);
}

void SchemaMigrator::runStep(DbConnection& c, int step)
{
    // Tables and columns in registry order, columns in declared order.
    for (const TableMeta* t : allTableMetas()) {
        if (t->since == step) {
            c.executeScript(t->createSql());
            // CREATE TABLE IF NOT EXISTS passes silently over a view or another object
            // of the same name; the upgrade must not report a table it did not make.
            if (!c.tableExists(t->sqlName.toString()))
                throw DatabaseError(DatabaseError::Kind::Engine,
                    u"step %1: %2 exists but is not a table"_s.arg(step).arg(t->sqlName.toString()));
            continue;
        }
        if (t->since > step)
            continue;
        for (size_t i = 0; i < t->columns.size(); ++i)
            if (t->columns[i].since == step)
                addColumnIfMissing(c, *t, int(i));
    }
    if (step == 11 && c.tableExists(u"accounts"_s))
        DbSeeds::seedDefaultAccounts(c);
    if (step == 15)
        DbSeeds::seedDefaultSettings(c);
    // Invoices stored before their VAT was kept keep the VAT their receipts showed (what
    // the total added to the lines after the discount) until the server's figure comes.
    if (step == 66 && c.tableExists(u"invoices"_s))
        c.execute(u"UPDATE invoices SET tax = MAX(0, ROUND(grand_total - sub_total + discount, 2))"_s);
    createIndexes(c, indexList(step));
}

bool SchemaMigrator::addColumnIfMissing(DbConnection& c, const TableMeta& table, int column)
{
    const ColumnMeta& col = table.columns[size_t(column)];
    const QString name = col.sqlName.toString();
    // No table, nothing to add to: the upgrade goes on for the tables the file has.
    if (!c.tableExists(table.sqlName.toString()))
        return false;
    if (c.columnNames(table.sqlName.toString()).contains(name))
        return false;
    if (col.needsRebuildToAdd())
        rebuildWithColumn(c, table, column);
    else
        c.executeScript(u"ALTER TABLE \""_s + table.sqlName.toString() + u"\" ADD COLUMN "_s + col.definition());
    return true;
}

// SQLite cannot ALTER-add a column whose default is not constant (the current time) or
// that is NOT NULL without a default. The table is made anew with its current
// definition and the rows copied over: the new column gets its default evaluated now
// (the current time), or the description's fill value, and the table keeps the
// declared default for later inserts. Other columns that the table does not have yet
// (added by later steps) are filled the same way.
void SchemaMigrator::rebuildWithColumn(DbConnection& c, const TableMeta& table, int column)
{
    Q_UNUSED(column);
    const QString name = table.sqlName.toString();
    const QStringList existing = c.columnNames(name);
    QStringList targets, sources;
    for (const auto& col : table.columns) {
        const QString cn = col.sqlName.toString();
        QString source;
        if (existing.contains(cn))
            source = u'"' + cn + u'"';
        else if (col.defaultKind != DefaultKind::None)
            source = col.defaultSql.toString();
        else if (!col.fill.isEmpty())
            source = col.type == ColumnType::Text ? u'\'' + col.fill.toString().replace(u'\'', u"''"_s) + u'\''
                                                  : col.fill.toString();
        else if (!col.nullable)
            source = col.type == ColumnType::Text ? u"''"_s : u"0"_s;
        else
            continue;
        targets << u'"' + cn + u'"';
        sources << source;
    }
    // Indexes go with the old table; their statements are kept and run again.
    QStringList indexSql;
    for (const auto& row : c.query(
             u"SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"_s, {name}))
        indexSql << row.at(0).toString();
    const QString temp = name + u"__rebuild"_s;
    c.executeScript(u"DROP TABLE IF EXISTS \""_s + temp + u'"');
    c.executeScript(table.createSql(temp));
    c.execute(u"INSERT INTO \""_s + temp + u"\" ("_s + targets.join(u", "_s) + u") SELECT "_s + sources.join(u", "_s)
        + u" FROM \""_s + name + u'"');
    c.executeScript(u"DROP TABLE \""_s + name + u'"');
    c.executeScript(u"ALTER TABLE \""_s + temp + u"\" RENAME TO \""_s + name + u'"');
    for (const auto& sql : indexSql)
        c.executeScript(sql);
}

void SchemaMigrator::createIndexes(DbConnection& c, const std::vector<IndexEntry>& entries)
{
    // A file that lacks a table altogether (one written by a build that never had that
    // area) gets no index on it, rather than failing the whole upgrade.
    for (const auto& [table, columns, where] : entries)
        if (c.tableExists(table))
            c.executeScript(indexSql(table, columns, where));
}

std::vector<SchemaMigrator::IndexEntry> SchemaMigrator::indexList(int since)
{
    std::vector<IndexEntry> list;
    for (const TableMeta* t : allTableMetas())
        for (const auto& idx : t->indexes)
            if (idx.since == since)
                list.emplace_back(t->sqlName.toString(), idx.columns.toString(), idx.where.toString());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace brovan
