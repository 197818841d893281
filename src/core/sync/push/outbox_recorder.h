#pragma once

#include "core/database/generated/system.g.h"

#include <QDateTime>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <optional>

namespace brovan {

class DbConnection;

// The writes of the push run on the outbox and on the records it sent: the "syncing"
// mark, the success transaction (server id written back, waiting deletes given it,
// row closed), postponements, counted failures and rejections. Runs on the worker.
class OutboxRecorder {
public:
    static void markSyncing(DbConnection& c, qint64 outboxId);
    // Re-reads the row as it is now and marks it "syncing", in one transaction; none when
    // it was withdrawn, sent or given up meanwhile (the push then skips it).
    static std::optional<SyncQueue> claim(DbConnection& c, qint64 outboxId);
    // Why a row that waits for another record will wait forever, or none: the record's
    // own CREATE failed, waits forever itself (its row id among blockedRows), or is not
    // queued at all while the record has no server id.
    static std::optional<QString> blockingReason(
        DbConnection& c, const QString& entityType, qint64 localId, const QSet<qint64>& blockedRows);
    // One transaction: the server id onto the local record, then (for a CREATE) onto
    // the waiting DELETE rows of the same record, then the row "synced".
    static void recordSuccess(DbConnection& c, const SyncQueue& row, std::optional<QString> serverId, const QDateTime& now);
    static void recordDeferred(DbConnection& c, qint64 outboxId, const QString& message);
    static void recordFailure(DbConnection& c, qint64 outboxId, int retryCount, const QString& error, bool failed);
    static void closeRejected(DbConnection& c, qint64 outboxId, const QString& reason, const QDateTime& now);
    // Closes the row with the server's reason and takes over the kitchen's current
    // status, unless a newer local change of the item is still on its way.
    static void acceptKotStatusConflict(DbConnection& c, const SyncQueue& row, const QJsonObject& body, const QDateTime& now);

    // Stores the server id on the local record of the types that keep one; other
    // types (a stock adjustment among them) are left alone.
    static void writeBackRemoteId(DbConnection& c, const QString& entityType, qint64 localId, const QString& serverId);
    static void giveRemoteIdToWaitingDeletes(DbConnection& c, const SyncQueue& createRow, const QString& serverId);
    // The local table that keeps the server id of a type, or none.
    static std::optional<QString> writeBackTable(const QString& entityType);

    // How long a sent CREATE whose record has no server id yet is kept for the echo.
    static constexpr qint64 echoKeepSecs = 7 * 24 * 3600;
    // Deletes the rows that are done ("synced", "rejected"), except a sent CREATE whose
    // record still has no server id, for echoKeepSecs after it was sent: the server's
    // copy of that record is recognised by the CREATE's client request id alone (a stock
    // adjustment's id is never written back), and without the row it would be stored a
    // second time. Gives the number of rows deleted.
    static int clearSynced(DbConnection& c, const QDateTime& now);
};

} // namespace brovan
