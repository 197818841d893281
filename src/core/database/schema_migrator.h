#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>
#include <vector>

namespace brovan {

class DbConnection;
struct TableMeta;

// Creation and upgrade of the schema, driven by the table descriptions: a table with
// since=N is created at step N, a column with since=N is added at step N (only when
// the table lacks it), an index with since=N is created at step N. Steps 11 and 15
// also seed the system accounts and the settings row. A whole opening runs in one
// transaction, so a failed step leaves the file at its old version.
class SchemaMigrator {
public:
    static constexpr int schemaVersion = 66;

    // Brings the open file to the current version; gives the version it had (0: new).
    static int migrate(DbConnection& c);

    // The parts, for tests and tools.
    static void createAll(DbConnection& c);
    static void upgrade(DbConnection& c, int from);
    // After the upgrade steps: every table and index of the registry that the file still
    // lacks is created.
    static void completeMissing(DbConnection& c);
    static void runStep(DbConnection& c, int step);
    // Adds a column to an existing table unless it has it already; true when added.
    static bool addColumnIfMissing(DbConnection& c, const TableMeta& table, int column);
    // (table, columns, condition of a partial index or "").
    using IndexEntry = std::tuple<QString, QString, QString>;
    // CREATE INDEX IF NOT EXISTS for each entry in order.
    static void createIndexes(DbConnection& c, const std::vector<IndexEntry>& entries);
    // The index list of one version, sorted by table and column list.
    static std::vector<IndexEntry> indexList(int since);

private:
    static void rebuildWithColumn(DbConnection& c, const TableMeta& table, int column);
};

} // namespace brovan
