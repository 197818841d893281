#include "schema_file.h"

#include "core/database/database.g.h"
#include "core/database/schema_migrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "support/test_paths.h"
#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

SchemaFile::SchemaFile()
{
    // m_dir is declared before m_db, so the folder exists before the file is opened and is removed
    // after the connection is destroyed.
    m_db.open(m_dir.filePath(u"schema.db"_s), u"schema-test-key"_s);
}

void SchemaFile::createCurrent()
{
    SchemaMigrator::migrate(m_db);
}

void SchemaFile::createAtVersion(int version)
{
    buildAtVersion(m_db, version);
}

void buildAtVersion(DbConnection& db, int version)
{
    db.transaction([&](DbConnection& c) {
        for (int step = 1; step <= version; ++step) {
            // A step creates its tables as they are described today; the program of
            // that version made them with their first columns only, and later steps
            // appended the rest. Making them first in that form lets the step's own
            // CREATE pass over them and its later column additions run as they did.
            for (const TableMeta* t : allTableMetas()) {
                if (t->since != step)
                    continue;
                std::vector<ColumnMeta> first;
                // A table of version 1 with columns of versions 1, 12 and 45 is made here with the
                // first group; the others are left to steps 12 and 45.
                for (const ColumnMeta& col : t->columns)
                    if (col.since <= t->since)
                        first.push_back(col);
                // Works on a copy, because the description is shared with the rest of the program
                // and must keep its full column list.
                TableMeta asCreated = *t;
                asCreated.columns = first;
                c.executeScript(asCreated.createSql());
            }
            SchemaMigrator::runStep(c, step);
        }
        c.setUserVersion(version);
    });
}

namespace {
QString cell(const QVariant& v)
{
    return v.isNull() ? u"NULL"_s : v.toString();
}

QStringList indexLines(DbConnection& db, const QString& table)
{
    QStringList lines;
    for (const auto& [name, cols] : indexesOf(db, table)) {
        lines << u"  index "_s + name + u" ("_s + cols.join(u", "_s) + u')';
    }
    // Sorted by line, so the order in which indexes were created does not count; the column order
    // inside an index still does.
    lines.sort();
    return lines;
}

QStringList columnLines(DbConnection& db, const QString& table, bool withPosition)
{
    QStringList lines;
    // PRAGMA table_info: cid, name, type, notnull, dflt_value, pk.
    for (const auto& r : db.query(u"PRAGMA table_info(\""_s + table + u"\")"_s)) {
        QString line = u"  column "_s;
        if (withPosition)
            line += r.at(0).toString() + u' ';
        line += r.at(1).toString() + u' ' + r.at(2).toString() + (r.at(3).toInt() ? u" NOT NULL"_s : u" NULL"_s)
            + u" default="_s + cell(r.at(4)) + u" pk="_s + r.at(5).toString();
        lines << line;
    }
    return lines;
}
} // namespace

// This SQLite has no table-valued pragma functions: the PRAGMA statements are read as
// they are. index_list gives seq, name, unique, origin, ...; index_info seqno, cid, name.
std::vector<std::pair<QString, QStringList>> indexesOf(DbConnection& db, const QString& table)
{
    std::vector<std::pair<QString, QStringList>> out;
    for (const auto& idx : db.query(u"PRAGMA index_list(\""_s + table + u"\")"_s)) {
        // Origin c marks CREATE INDEX; u and pk are the automatic indexes behind UNIQUE and
        // PRIMARY KEY constraints.
        if (idx.at(3).toString() != u"c"_s)
            continue;
        const QString name = idx.at(1).toString();
        std::vector<std::pair<int, QString>> cols;
        for (const auto& col : db.query(u"PRAGMA index_info(\""_s + name + u"\")"_s))
            cols.emplace_back(col.at(0).toInt(), col.at(2).toString());
        // Pairs sort by seqno first. The order is part of the result, since an index on (a, b) is
        // not the same as one on (b, a).
        std::sort(cols.begin(), cols.end());
        QStringList names;
        for (const auto& c : cols)
            names << c.second;
        out.emplace_back(name, names);
    }
    return out;
}

QString schemaText(DbConnection& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& t : tables) {
        out << u"table "_s + t;
        out << u"  sql "_s + cell(db.scalar(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {t}));
        out << columnLines(db, t, true) << indexLines(db, t);
    }
    return out.join(u'\n') + u'\n';
}

QString schemaFacts(DbConnection& db, const QStringList& tables)
{
    QStringList out;
    for (const QString& t : tables) {
        QStringList cols = columnLines(db, t, false);
        cols.sort();
        out << u"table "_s + t << cols << indexLines(db, t);
    }
    return out.join(u'\n') + u'\n';
}

QString compareWithExpected(const QString& name, const QString& actual)
{
    const QString dir = testSourceDir() + u"/schema_expected/"_s;
    QFile expected(dir + name + u".txt"_s);
    QString want;
    // An expected file that cannot be opened leaves the wanted text empty, so a new name reports a
    // mismatch and gets its .actual file.
    if (expected.open(QIODevice::ReadOnly))
        want = QString::fromUtf8(expected.readAll());
    QFile actualFile(dir + name + u".actual"_s);
    // A match also removes the .actual file that an earlier mismatch may have left.
    if (want == actual) {
        actualFile.remove();
        return {};
    }
    if (actualFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        actualFile.write(actual.toUtf8());
    const QStringList a = actual.split(u'\n');
    const QStringList w = want.split(u'\n');
    // The shorter text is read as empty lines past its end, so a missing or extra block is
    // reported at its first line.
    for (int i = 0; i < std::max(a.size(), w.size()); ++i) {
        const QString al = i < a.size() ? a[i] : QString();
        const QString wl = i < w.size() ? w[i] : QString();
        if (al != wl)
            return u"first difference at line %1:\n  expected: %2\n  actual:   %3\n(actual text written to %4)"_s.arg(i + 1)
                .arg(wl, al, actualFile.fileName());
    }
    // Reached when the padding hides the difference: "a" with one final newline against "a" with
    // two gives equal lines throughout.
    return u"texts differ"_s;
}

} // namespace brovan::test
