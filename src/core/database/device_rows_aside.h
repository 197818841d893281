#pragma once

#include "core/database/sql_row.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

// What a reset set aside: the file, and how many rows of each kind (outbox rows by
// their entity type, the other rows by their table).
struct SetAsideRows {
    QString path;
    QMap<QString, int> counts;
    // The company whose rows these are (the database's scope key then), or none when
    // that is not known (a file from before files named their company, or one written
    // while the database had no company).
    std::optional<QString> company;

    int total() const;
    // "Invoice ×2, todos ×3", the kinds in name order.
    QString list() const;
};

// Rows that exist only on this device are never emptied away silently: before a reset
// empties the tables, the outbox rows the server has not received and every row of the
// tables that are never synchronised (and attachments that never reached the server) are
// copied into a dated file beside the database
// ("<file>.set-aside-<yyyyMMdd-HHmmss>Z.sqlite", the moment in UTC, "-2" and on for a
// second file of one second; files from before carry the local time without the "Z"), an
// SQLite file under the database's own key, which the program reads back with read().
// Runs on the worker.
class DeviceRowsAside {
public:
    static inline const QString fileInfix = QStringLiteral(".set-aside-");

    // Tables whose rows are made here and never sent anywhere.
    static const QStringList& localOnlyTables();
    // Tables some of whose rows are this device's alone, with the condition that picks them.
    static const std::vector<std::pair<QString, QString>>& partlyLocalTables();
    // Whether there is anything the copy would keep.
    static bool hasDeviceRows(DbConnection& c);
    // Copies the rows; none when there are none. Outside a transaction only (a file
    // cannot be attached inside one). A failure removes the partial file and throws.
    static std::optional<SetAsideRows> copy(DbConnection& c, const QDateTime& now);
    // The rows of a set-aside file by table.
    static std::map<QString, std::vector<SqlRow>> read(DbConnection& c, const QString& path);
    // The newest set-aside file beside the database file that was not put back yet, or "".
    static QString latestFile(const QString& databasePath);
    // Every set-aside file beside the database file not put back yet that belongs to the
    // company of the open database, and those whose company is not known (company
    // empty: the caller keeps them apart), oldest first, with their counts. A file naming
    // another company is never listed. Outside a transaction only.
    static std::vector<SetAsideRows> files(DbConnection& c, const QString& databasePath);
    // Puts a set-aside file back: its records and their lines into their tables (a
    // record the server has sent back since is taken as it is now), the links between
    // them and to the records of this database restored (a link to a record that is not
    // here any more is left empty: the row keeps its name), then its outbox rows as
    // unsent rows naming those records, in their order, with their client request ids
    // (a CREATE the server has is not doubled), skipping rows the outbox holds already;
    // then the rows that were this device's alone (to-dos, schedules, drafts,
    // attachments). The file is renamed "<file>.requeued" so it goes back once. Gives
    // the number of rows put back. Outside a transaction only.
    static int requeue(DbConnection& c, const QString& path);
    // Where the record of an outbox row lives, by entity type: the sync engine's table.
    using RecordTableOf = std::function<std::optional<QString>(const QString& entityType)>;
    static void setRecordTableOf(RecordTableOf fn);
    // The payload a put-back outbox row goes with, from the row as it was kept and its
    // payload with its links tied again: the sync engine's say (a CREATE that may have
    // reached the server stays marked so).
    using PutBackPayloadOf = std::function<QString(const SqlRow& kept, const QString& payload)>;
    static void setPutBackPayloadOf(PutBackPayloadOf fn);
    // The document tables whose lines go with them: line table, parent column.
    static const std::vector<std::pair<QString, std::pair<QString, QString>>>& lineTables();
    static inline const QString requeuedSuffix = QStringLiteral(".requeued");
};

} // namespace brovan
