#include "core/sync/pull/reconcile.h"

#include "core/database/db_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::vector<qint64> reconcileRemovals(
    const std::vector<LocalKeyPair>& rows, const QSet<qint64>& pendingIds, const std::optional<QSet<QString>>& serverIds)
{
    std::vector<qint64> out;
    if (!serverIds)
        return out;
    for (const LocalKeyPair& r : rows) {
        if (!r.remoteId || r.remoteId->isEmpty() || serverIds->contains(*r.remoteId) || pendingIds.contains(r.id))
            continue;
        out.push_back(r.id);
    }
    return out;
}

QSet<qint64> ServerDeletionReconciler::pendingLocalIds(DbConnection& c, const QStringList& entityTypes)
{
    QSet<qint64> out;
    for (const QString& type : entityTypes)
        for (const SqlRow& r : c.query(u"SELECT local_id FROM sync_queues WHERE entity_type = ? AND is_synced = 0 "
                                       u"AND status IN ('pending','syncing','failed') AND local_id IS NOT NULL"_s,
                 {type}))
            out.insert(r.value(u"local_id"_s).toLongLong());
    return out;
}

int ServerDeletionReconciler::reconcile(DbConnection& c, const Kind& kind, const std::optional<QSet<QString>>& serverIds)
{
    if (!serverIds)
        return 0;
    return c.transaction([&](DbConnection& t) {
        const QSet<qint64> pending = pendingLocalIds(t, {kind.entityType});
        std::vector<LocalKeyPair> rows;
        // Table names come from the fixed kinds above.
        for (const SqlRow& r : t.query(u"SELECT id, remote_id FROM \""_s + kind.table + u'"')) {
            const QVariant remote = r.value(u"remote_id"_s);
            rows.push_back({r.value(u"id"_s).toLongLong(),
                remote.isNull() ? std::nullopt : std::optional<QString>(remote.toString())});
        }
        const std::vector<qint64> removals = reconcileRemovals(rows, pending, serverIds);
        for (const qint64 id : removals) {
            try {
                t.transaction([&](DbConnection& s) {
                    if (kind.lines)
                        s.execute(u"DELETE FROM \""_s + kind.lines->first + u"\" WHERE \""_s + kind.lines->second
                                + u"\" = ?"_s,
                            {id});
                    s.execute(u"DELETE FROM \""_s + kind.table + u"\" WHERE id = ?"_s, {id});
                });
            } catch (...) {
                // A row that cannot be removed now stays until the next pull.
            }
        }
        return int(removals.size());
    });
}

} // namespace brovan
