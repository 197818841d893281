#pragma once

#include "core/database/sql_row.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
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

    int total() const;
    // "Invoice ×2, todos ×3", the kinds in name order.
    QString list() const;
};

// Rows that exist only on this device are never emptied away silently: before a reset
// empties the tables, the outbox rows the server has not received and every row of the
// tables that are never synchronised (and attachments that never reached the server) are
// copied into a dated file beside the database
// ("<file>.set-aside-<yyyyMMdd-HHmmss>.sqlite"), an SQLite file under the database's own
// key, which the program reads back with read(). Runs on the worker.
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
    // Puts the outbox rows of a set-aside file back into the outbox as unsent rows (with
    // their client request ids, so a CREATE the server has is not doubled, and without
    // local ids: their records were emptied away), skipping the rows the outbox holds already; the file is then renamed to "<file>.requeued" so it
    // is not put back twice. Gives the number of rows queued. Outside a transaction only.
    static int requeue(DbConnection& c, const QString& path);
    static inline const QString requeuedSuffix = QStringLiteral(".requeued");
};

} // namespace brovan
