/*
 * Compares a local table with what the server still has and deletes the rows it has dropped. The
 * two entry points run in a fixed order: missingFromList gives candidate server ids, and only
 * those the server then confirms gone go to removeGone. Each reads the outbox and the table afresh
 * in its own transaction and applies the same synced test, so nothing learned in the first step is
 * relied on in the second.
 */
#include "core/sync/pull/reconcile.h"

#include "core/database/db_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A row with no server id, or an empty one, is unknown to the server, so its absence from a list
// proves nothing. Callers dereference remoteId only after this returned true.
bool synced(const LocalKeyPair& r, const QSet<qint64>& pendingIds)
{
    return r.remoteId && !r.remoteId->isEmpty() && !pendingIds.contains(r.id);
}

// A NULL remote_id becomes an empty optional, not an empty string. The query sets no order, so
// callers must not rely on one.
std::vector<LocalKeyPair> keyPairs(DbConnection& c, const ServerDeletionReconciler::Kind& kind)
{
    std::vector<LocalKeyPair> rows;
    // Table names come from the service's fixed kinds.
    for (const SqlRow& r : c.query(u"SELECT id, remote_id FROM \""_s + kind.table + u'"')) {
        const QVariant remote = r.value(u"remote_id"_s);
        rows.push_back(
            {r.value(u"id"_s).toLongLong(), remote.isNull() ? std::nullopt : std::optional<QString>(remote.toString())});
    }
    return rows;
}

} // namespace

std::vector<qint64> confirmedRemovals(
    const std::vector<LocalKeyPair>& rows, const QSet<qint64>& pendingIds, const QSet<QString>& goneIds)
{
    std::vector<qint64> out;
    for (const LocalKeyPair& r : rows)
        if (synced(r, pendingIds) && goneIds.contains(*r.remoteId))
            out.push_back(r.id);
    return out;
}

// A failed upload still counts as unsent. Rows without a local_id are filtered out because
// toLongLong would turn NULL into the id 0.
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

// With rows 1 = "a", 2 = "b" and 3 = "c", row 2 pending and only "a" listed, the result is {"c"}:
// "b" is missing too, but its unsent change keeps it out.
QSet<QString> ServerDeletionReconciler::missingFromList(DbConnection& c, const Kind& kind, const QSet<QString>& listed)
{
    return c.transaction([&](DbConnection& t) {
        const QSet<qint64> pending = pendingLocalIds(t, {kind.entityType});
        QSet<QString> out;
        for (const LocalKeyPair& r : keyPairs(t, kind))
            if (synced(r, pending) && !listed.contains(*r.remoteId))
                out.insert(*r.remoteId);
        return out;
    });
}

int ServerDeletionReconciler::removeGone(DbConnection& c, const Kind& kind, const QSet<QString>& goneIds)
{
    if (goneIds.isEmpty())
        return 0;
    return c.transaction([&](DbConnection& t) {
        const QSet<qint64> pending = pendingLocalIds(t, {kind.entityType});
        const std::vector<qint64> removals = confirmedRemovals(keyPairs(t, kind), pending, goneIds);
        for (const qint64 id : removals) {
            try {
                // Lines and header go in one inner transaction: if the header cannot be deleted,
                // its lines come back with it, and the rows already removed stay removed.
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
