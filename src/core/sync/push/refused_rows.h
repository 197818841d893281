#pragma once

#include <QHash>
#include <QString>

namespace brovan {

class DbConnection;

// What a refusal for good leaves to the user: the record shows why, and a discarded
// record leaves the device. On the worker, inside the caller's transaction.
class RefusedRows {
public:
    // The rows of a type the server refused for good, by their record's local id, with
    // the stored reason (the newest row's): what a record's screen shows instead of
    // "waiting to send".
    static QHash<qint64, QString> byRecord(DbConnection& c, const QString& entityType);

    // A record whose CREATE the user discarded never reaches the server: unless it has a
    // server id after all, it leaves this device with its lines, and the stock it moved
    // here moves back (each movement booked under its number is booked the other way).
    // A record something else here still refers to stays, and so does one whose stock
    // is not booked as movements (a batch, an adjustment). True when the record went.
    static bool removeDiscarded(DbConnection& c, const QString& entityType, qint64 localId);

    // A batch draw whose CREATE the user discarded (with its sale) never reaches the
    // server: each batch it drew from here gets its quantity back, and a batch it
    // emptied is in use again.
    static void giveBackBatchDraw(DbConnection& c, const QString& payload);
};

} // namespace brovan
