#pragma once

#include "core/database/db_connection.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace brovan {

// A text as its column stores it: empty, never null (the columns take "" for none).
inline QString textAsStored(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

// Stores a new row and queues its CREATE with `payload` (made from what was typed), in
// one transaction. Gives the row's local id.
template <class Record>
qint64 insertQueuingCreate(DbConnection& c, const Record& record, const QString& entityType, const QJsonObject& payload)
{
    return c.transaction([&](DbConnection& t) {
        const qint64 id = t.insert(record);
        SyncHelpers::enqueueCreate(t, entityType, id, payload);
        return id;
    });
}

// A row's one-word field (its status, its stage) set from its list, in one transaction
// with its outbox row of `entityType`; `field` names both the column and the payload key.
// False when the row is gone.
template <class T>
bool setRowField(DbConnection& c, const T& table, qint64 id, const QString& field, const QString& value,
    const QString& entityType)
{
    return c.transaction([&](DbConnection& t) {
        const auto row = t.selectOneOrNull(table, QStringLiteral("WHERE id = ?"), {id});
        if (!row)
            return false;
        t.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table.actualTableName(), field), {value, id});
        QJsonObject payload = serverIdPayload(row->remoteId);
        payload.insert(field, value);
        SyncHelpers::enqueueUpdate(t, entityType, id, payload);
        return true;
    });
}

// A row deleted with its outbox row. A row never pushed has nothing on the server: its
// queued CREATE goes, and so do its queued `followUps` (status or stage changes) that
// would otherwise wait for it forever. The rows deleted (0 when it was gone).
template <class T>
int deleteListRow(DbConnection& c, const T& table, qint64 id, const QString& entityType, const QStringList& followUps = {})
{
    return c.transaction([&](DbConnection& t) {
        const auto row = t.selectOneOrNull(table, QStringLiteral("WHERE id = ?"), {id});
        if (!row)
            return 0;
        const QJsonObject payload = serverIdPayload(row->remoteId);
        SyncHelpers::enqueueDelete(t, entityType, id, payload);
        if (!followUps.isEmpty() && !payload.contains(u"remoteId"))
            SyncHelpers::withdrawQueuedRows(t, followUps, {id});
        return t.execute(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table.actualTableName()), {id});
    });
}

} // namespace brovan
