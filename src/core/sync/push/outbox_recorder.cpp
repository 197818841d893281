/*
 * Moves rows of sync_queues through a push and carries the server's answer onto the local records.
 * A row is taken with claim and then ends in one of recordSuccess, recordDeferred, recordFailure
 * or closeRejected. Two columns hold the state: is_synced = 1 means closed, while status tells an
 * open row that may be sent from one that has failed. The methods keep no state of their own, and
 * those whose steps must stand or fall together wrap them in a transaction on the connection they
 * are given.
 */
#include "core/sync/push/outbox_recorder.h"

#include "core/database/db_connection.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/payload_resolver.h"
#include "core/sync/push/sync_helpers.h"

#include <QHash>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<QString> OutboxRecorder::writeBackTable(const QString& entityType)
{
    return EntityRoutes::writeBackTable(entityType);
}

// Works in two passes inside one transaction: first it collects the ids of rows that must stay,
// then it deletes the other closed rows.
int OutboxRecorder::clearSynced(DbConnection& c, const QDateTime& now)
{
    return c.transaction([&](DbConnection& t) {
        QSet<qint64> kept;
        // The cutoff is inclusive: with now at 1000000 seconds and echoKeepSecs at 604800, a
        // CREATE synced at 395200 is still a candidate and one synced at 395199 is not.
        for (const SqlRow& r : t.query(u"SELECT id, entity_type, local_id FROM sync_queues WHERE is_synced = 1 "
                                       u"AND status = 'synced' AND operation = 'CREATE' AND local_id IS NOT NULL "
                                       u"AND client_request_id IS NOT NULL AND client_request_id <> '' AND synced_at >= ?"_s,
                 {now.toSecsSinceEpoch() - echoKeepSecs})) {
            const auto table = EntityRoutes::recordTable(r.value(u"entity_type"_s).toString());
            if (!table)
                continue;
            const auto remote = SyncHelpers::remoteIdIn(t, *table, r.value(u"local_id"_s).toLongLong());
            // An empty id means the record is here without a server id. No value at all, which
            // recordSuccess takes to mean the record is gone, does not keep the row.
            if (remote && remote->isEmpty())
                kept.insert(r.value(u"id"_s).toLongLong());
        }
        // With nothing to keep, one statement does the work. Rejected rows go too, since
        // closeRejected also sets is_synced.
        if (kept.isEmpty())
            return t.execute(u"DELETE FROM sync_queues WHERE is_synced = 1"_s);
        int deleted = 0;
        for (const SqlRow& r : t.query(u"SELECT id FROM sync_queues WHERE is_synced = 1"_s))
            if (!kept.contains(r.value(u"id"_s).toLongLong()))
                deleted += t.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {r.value(u"id"_s)});
        return deleted;
    });
}

void OutboxRecorder::writeBackRemoteId(DbConnection& c, const QString& entityType, qint64 localId, const QString& serverId)
{
    const auto table = writeBackTable(entityType);
    if (!table || !c.tableExists(*table))
        return;
    // Only some tables carry the flag, and naming a missing column would make the whole UPDATE
    // fail, losing the server id with it.
    const bool hasSyncedFlag = c.columnNames(*table).contains(u"is_synced"_s);
    c.execute(u"UPDATE \""_s + *table + u"\" SET remote_id = ?"_s + (hasSyncedFlag ? u", is_synced = 1"_s : QString())
            + u" WHERE id = ?"_s,
        {serverId, localId});
}

// Does not check the operation of createRow; recordSuccess calls it for a CREATE only.
void OutboxRecorder::giveRemoteIdToWaitingDeletes(DbConnection& c, const SyncQueue& createRow, const QString& serverId)
{
    // The updates and companion rows queued behind the CREATE get it too: should the
    // record be deleted here before they go, they could not look it up any more.
    if (createRow.localId)
        SyncHelpers::giveServerIdToQueuedRows(c, createRow.entityType, *createRow.localId, serverId);
}

void OutboxRecorder::markSyncing(DbConnection& c, qint64 outboxId)
{
    c.execute(u"UPDATE sync_queues SET status = 'syncing' WHERE id = ?"_s, {outboxId});
}

std::optional<SyncQueue> OutboxRecorder::claim(DbConnection& c, qint64 outboxId)
{
    return c.transaction([&](DbConnection& t) -> std::optional<SyncQueue> {
        // A row already 'syncing' is accepted, so one left marked by a run that stopped before
        // recording an outcome can be taken again. A 'failed' row is not.
        auto row = t.selectOneOrNull(
            SyncQueuesTable(), u"WHERE id = ? AND is_synced = 0 AND status IN ('pending', 'syncing')"_s, {outboxId});
        if (!row)
            return std::nullopt;
        markSyncing(t, outboxId);
        // The copy was read before the mark, so it is brought in line by hand.
        row->status = u"syncing"_s;
        return row;
    });
}

// Looks one step up the chain only. Longer chains depend on the caller adding each blocked row to
// blockedRows: if CREATE row 12 waits on failed row 7, a row waiting on 12 is reported only once
// 12 is in the set.
std::optional<QString> OutboxRecorder::blockingReason(
    DbConnection& c, const QString& entityType, qint64 localId, const QSet<qint64>& blockedRows)
{
    const QString creator = EntityRoutes::creatingType(entityType);
    const QString name = creator + u" #"_s + QString::number(localId);
    const auto rows = c.query(u"SELECT id, status, last_error FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                              u"AND operation = 'CREATE' AND is_synced = 0 ORDER BY id LIMIT 1"_s,
        {creator, localId});
    // No open CREATE means it was either sent or never queued; the record's server id tells which.
    if (rows.empty()) {
        if (const auto table = EntityRoutes::recordTable(creator)) {
            const auto remote = SyncHelpers::remoteIdIn(c, *table, localId);
            if (remote && !remote->isEmpty())
                return std::nullopt; // it has arrived meanwhile
        }
        return name + u": not queued for the server"_s;
    }
    const SqlRow& create = rows.front();
    if (create.value(u"status"_s).toString() == u"failed"_s)
        return name + u": "_s + create.value(u"last_error"_s).toString();
    if (blockedRows.contains(create.value(u"id"_s).toLongLong()))
        return name + u": waits for a record that cannot be sent"_s;
    return std::nullopt;
}

void OutboxRecorder::recordSuccess(DbConnection& c, const SyncQueue& row, std::optional<QString> serverId, const QDateTime& now)
{
    // The id is stored and the row closed together, so a row cannot end up closed with its server
    // id lost halfway.
    c.transaction([&](DbConnection& t) {
        if (serverId && row.localId) {
            writeBackRemoteId(t, row.entityType, *row.localId, *serverId);
            if (row.operation == u"CREATE"_s)
                giveRemoteIdToWaitingDeletes(t, row, *serverId);
            // A batch deleted here while its CREATE's answer was lost (the DELETE then
            // waits for this id) leaves its draws naming a row that is gone: they get the
            // id here, or they would wait for it for ever.
            if (row.operation == u"CREATE"_s && row.entityType == u"Batch"_s
                && !SyncHelpers::remoteIdIn(t, u"batches"_s, *row.localId))
                SyncHelpers::settleQueuedDrawsOf(t, *row.localId, *serverId);
            // A record that keeps no server id finds it here when it is deleted later.
            if (row.operation == u"CREATE"_s && !writeBackTable(row.entityType)) {
                // Starts from the payload in row, so its other keys survive; text that does not
                // parse as an object leaves just the server id.
                QJsonObject payload = QJsonDocument::fromJson(row.payload.toUtf8()).object();
                payload.insert(SyncHelpers::sentServerIdKey(), *serverId);
                t.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s,
                    {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), row.id});
            }
        }
        t.execute(u"UPDATE sync_queues SET is_synced = 1, status = 'synced', synced_at = ? WHERE id = ?"_s,
            {now.toSecsSinceEpoch(), row.id});
    });
}

// Leaves retry_count alone, so waiting for another record does not use up an attempt.
void OutboxRecorder::recordDeferred(DbConnection& c, qint64 outboxId, const QString& message)
{
    c.execute(u"UPDATE sync_queues SET status = 'pending', last_error = ? WHERE id = ?"_s, {message, outboxId});
}

// Stores retryCount as given, so the caller does the counting. The row stays open even when
// failed, which keeps it out of clearSynced and visible to blockingReason.
void OutboxRecorder::recordFailure(DbConnection& c, qint64 outboxId, int retryCount, const QString& error, bool failed)
{
    c.execute(u"UPDATE sync_queues SET retry_count = ?, last_error = ?, status = ? WHERE id = ?"_s,
        {retryCount, error, failed ? u"failed"_s : u"pending"_s, outboxId});
}

void OutboxRecorder::closeRejected(DbConnection& c, qint64 outboxId, const QString& reason, const QDateTime& now)
{
    c.execute(u"UPDATE sync_queues SET is_synced = 1, status = 'rejected', last_error = ?, synced_at = ? WHERE id = ?"_s,
        {reason, now.toSecsSinceEpoch(), outboxId});
}

void OutboxRecorder::acceptKotStatusConflict(DbConnection& c, const SyncQueue& row, const QJsonObject& body, const QDateTime& now)
{
    c.transaction([&](DbConnection& t) {
        const QJsonValue message = body.value(u"message"_s);
        // Closing comes before the checks below, so the row is closed even when the local status
        // is left as it is.
        closeRejected(t, row.id, message.isString() ? message.toString() : u"KOT_STATUS_CONFLICT"_s, now);
        const QJsonValue current = body.value(u"currentKotStatus"_s);
        if (!row.localId || current.isUndefined() || current.isNull())
            return;
        if (SyncHelpers::hasPendingUpload(t, {u"RestaurantOrderItem"_s, u"RestaurantItemVoid"_s}, *row.localId))
            return; // the newer local change is still on its way
        if (t.tableExists(u"restaurant_order_items"_s))
            t.execute(u"UPDATE restaurant_order_items SET kot_status = ? WHERE id = ?"_s,
                {SyncHelpers::text(current), *row.localId});
    });
}

} // namespace brovan
