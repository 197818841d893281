#pragma once

#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brovan {

// A server id under its key once the record has one, nothing before: the push names a
// record that never reached the server by its CREATE.
inline void putServerId(QJsonObject& p, const QString& key, const std::optional<QString>& id)
{
    if (id && !id->isEmpty())
        p.insert(key, *id);
}

// The start of a record's payload: its own server id once it has one.
inline QJsonObject serverIdPayload(const std::optional<QString>& remoteId)
{
    QJsonObject p;
    putServerId(p, QStringLiteral("remoteId"), remoteId);
    return p;
}

// Stores a new row and queues its CREATE, inside the caller's open transaction. The
// payload is made from the row as read back, so the table's defaults go out as they
// were kept. Gives the row's local id.
template <class Table, class Record, class Payload>
qint64 insertAndQueueCreate(DbConnection& t, const Record& record, const QString& entityType, Payload&& payload)
{
    const qint64 id = t.insert(record);
    const auto row = t.selectOne(Table(), QStringLiteral("WHERE id = ?"), {id});
    SyncHelpers::enqueueCreate(t, entityType, id, payload(row));
    return id;
}

// Queues the DELETE of a stored row under its server id, inside the caller's open
// transaction; for a row that never reached the server its unsent CREATE is withdrawn
// instead. The stored row decides, not the one a list showed: a push may have given it
// its server id since. Gives the row as it was (none when it is gone already); the
// caller deletes it.
template <class Table>
std::optional<typename Table::Row> queueDelete(DbConnection& t, const QString& entityType, qint64 id)
{
    auto row = t.selectOneOrNull(Table(), QStringLiteral("WHERE id = ?"), {id});
    if (row)
        SyncHelpers::enqueueDelete(t, entityType, id, serverIdPayload(row->remoteId));
    return row;
}

} // namespace brovan
