// An encrypted database file in a temporary directory for schema tests: built new or
// as an older version would have left it, with readers of its stored shape.
#pragma once

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/schema_migrator.h"
#include "schema_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace brovan::test {

// Gives a test a schema file of its own and reads its shape back from SQLite's catalogue, as plain
// strings to compare with literals. Construction leaves the file without tables, so a test calls
// migrate() or buildAtVersion() before the readers have anything to report. The readers, the
// builders and the tests all work through the one open connection.
class SchemaTestFile {
public:
    SchemaTestFile()
    {
        // A non-fatal check, because the fatal gtest assertions return from the function and so
        // cannot stand in a constructor.
        EXPECT_TRUE(m_dir.isValid());
        c.open(m_dir.filePath(QStringLiteral("schema.db")), QStringLiteral("schema test key"));
    }

    static const TableMeta& metaOf(const QString& table)
    {
        for (const TableMeta* m : allTableMetas())
            if (m->sqlName == table)
                return *m;
        // Throwing stops the test at a misspelled name, since a reference has no null to return.
        throw std::runtime_error("no description of the table");
    }

    // The file as the program at that version left it.
    void buildAtVersion(int version) { test::buildAtVersion(c, version); }
    // Returns the version the file had before the call, so 0 for a new one.
    int migrate() { return SchemaMigrator::migrate(c); }

    // "name|type|notnull|default|pk" per column in stored order.
    QStringList columnsOf(const QString& table)
    {
        QStringList out;
        // An unknown table gives no rows and so an empty list. A real column reads like
        // "quantity|REAL|1|1.0|0". Defaults are SQL text, so a stored '-' keeps its quotes and
        // differs from the bare dash for none.
        for (const SqlRow& r : c.query(QStringLiteral("PRAGMA table_info(\"") + table + QStringLiteral("\")")))
            out << QStringList{r.value(QStringLiteral("name")).toString(), r.value(QStringLiteral("type")).toString(),
                       r.value(QStringLiteral("notnull")).toString(),
                       r.value(QStringLiteral("dflt_value")).isNull() ? QStringLiteral("-")
                                                                      : r.value(QStringLiteral("dflt_value")).toString(),
                       r.value(QStringLiteral("pk")).toString()}
                       .join(u'|');
        return out;
    }
    QStringList columnNames(const QString& table) { return c.columnNames(table); }
    // "name(col, col)" per index of the table, sorted.
    QStringList indexesOf(const QString& table)
    {
        QStringList out;
        for (const SqlRow& r : c.query(QStringLiteral("PRAGMA index_list(\"") + table + QStringLiteral("\")"))) {
            const QString name = r.value(QStringLiteral("name")).toString();
            // SQLite makes these itself for UNIQUE and PRIMARY KEY constraints.
            if (name.startsWith(QStringLiteral("sqlite_autoindex")))
                continue;
            QStringList cols;
            for (const SqlRow& ic : c.query(QStringLiteral("PRAGMA index_info(\"") + name + QStringLiteral("\")")))
                cols << ic.value(QStringLiteral("name")).toString();
            out << name + u'(' + cols.join(QStringLiteral(", ")) + u')';
        }
        // The catalogue's order follows how the indexes were made, so sorting lets files with
        // different histories compare equal.
        out.sort();
        return out;
    }
    // "column -> table.column" per declared reference, sorted.
    QStringList referencesOf(const QString& table)
    {
        QStringList out;
        for (const SqlRow& r : c.query(QStringLiteral("PRAGMA foreign_key_list(\"") + table + QStringLiteral("\")")))
            out << r.value(QStringLiteral("from")).toString() + QStringLiteral(" -> ")
                    + r.value(QStringLiteral("table")).toString() + u'.' + r.value(QStringLiteral("to")).toString();
        out.sort();
        return out;
    }
    QString tableSql(const QString& table)
    {
        // A missing table gives an empty string.
        return c.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
            .toString();
    }

    DbConnection c;

private:
    // Deletes the directory and the database in it when destroyed.
    QTemporaryDir m_dir;
};

} // namespace brovan::test
