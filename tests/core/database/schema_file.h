#pragma once

#include "core/database/db_connection.h"

#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

namespace brovan::test {

// A real encrypted database file in a temporary folder, opened on the calling thread.
class SchemaFile {
public:
    SchemaFile();
    DbConnection& db() { return m_db; }
    // A new file as the program creates it: every table, every index, the seeds.
    void createCurrent();
    // A file as an installation of schema version `version` left it: the first schema
    // (tables of version 1 without their later columns), then only the upgrade steps up
    // to that version.
    void createAtVersion(int version);

private:
    QTemporaryDir m_dir;
    DbConnection m_db;
};

// Brings an empty file to the shape an installation of schema version `version` left
// it in: each table made with its first columns at the step that created it, then the
// upgrade steps up to that version.
void buildAtVersion(DbConnection& db, int version);

// The indexes made by CREATE INDEX on a table, each with its columns in index order.
std::vector<std::pair<QString, QStringList>> indexesOf(DbConnection& db, const QString& table);
// The stored definition of the tables as text, one block per table in the given order:
// its CREATE statement, PRAGMA table_info, and each index with its columns.
QString schemaText(DbConnection& db, const QStringList& tables);
// The same facts without order (column position and creation text left out), to compare
// a file brought up by the ladder with a new one.
QString schemaFacts(DbConnection& db, const QStringList& tables);
// Compares with the checked-in expected text beside this file; on a mismatch the actual
// text is written next to it as <name>.actual. Gives an empty text on a match, else a diff hint.
QString compareWithExpected(const QString& name, const QString& actual);

} // namespace brovan::test
