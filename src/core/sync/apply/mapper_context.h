#pragma once

#include "core/database/table_meta.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace brovan {

class DbConnection;

// The column values one mapper writes: SQL column name to value, each present once.
// A null QVariant writes NULL; a column never set stays absent (its default on insert,
// its stored value on update).
class MappedValues {
public:
    void set(const QString& column, const QVariant& value);
    void set(const QString& column, QVariant&& value);
    void remove(const QString& column);
    bool has(const QString& column) const;
    QVariant get(const QString& column) const;
    const ColumnValues& columns() const { return m_columns; }
    void reserve(qsizetype columns) { m_columns.reserve(columns); }

private:
    ColumnValues m_columns;
};

// While one is alive on the database worker (a page of changes, a chunk of a list
// refresh), what its rows share is worked out once instead of once per row: whether the
// outbox holds any unsent delete (appliers queue none), the parents found so far
// (resolveParent), and local times (colmap::dateSeconds, colmap::localDayOf), for which
// the C library reads the zone file again on every conversion although a page carries
// only a handful of days. The zone is taken as fixed for that long. Scopes nest; the
// outermost one holds the state.
class ApplyScope {
public:
    struct State {
        std::optional<bool> anyQueuedDelete;
        // table -> server id -> local id, of parents found (never of absent ones), kept
        // while no rollback happened since (dbRollbackGeneration).
        QHash<QString, QHash<QString, qint64>> parents;
        quint64 parentsGeneration = 0;
        QHash<QString, std::optional<qint64>> dates; // date text to Unix seconds
        QHash<qint64, std::pair<qint64, qint64>> days; // instant to its local day
    };
    ApplyScope();
    ~ApplyScope();
    ApplyScope(const ApplyScope&) = delete;
    ApplyScope& operator=(const ApplyScope&) = delete;
    // The state of this thread's outermost scope; none outside a scope.
    static State* current();

private:
    bool m_owner = false;
};

// The worker-side steps that every entity mapper shares: finding a local row by its
// server id, the local-edits-win test, the echo of a row created on this device, the
// guard against bringing back a row whose local delete is still unsent, parents and
// references, and the writes. Everything runs on the caller's connection inside the
// transaction the registry opened for the change, so a look-up and the write that
// depends on it can never interleave with another writer.
class MapperContext {
public:
    explicit MapperContext(DbConnection& c) : m_c(c) { }
    DbConnection& connection() const { return m_c; }
    // The whole incoming row, for the echo test of mappers that do not match echoes
    // themselves: a row created here whose answer was lost comes back under its CREATE's
    // client request id and must find its local row, not make a twin.
    void setIncoming(const QJsonObject* row) { m_incoming = row; }

    static const TableMeta& meta(const QString& table);

    // The one local row whose remote_id is sid; fails when several carry it.
    std::optional<qint64> idByRemote(const QString& table, const QString& sid);
    // Loads the local ids of these server ids of the table in one query, so that a list
    // applied row by row in one transaction looks each of them up in memory. Rows this
    // context writes or deletes keep the memo true; server ids not loaded are looked up
    // as before, and a server id that several rows carry still fails in idByRemote.
    void preloadRemoteIds(const QString& table, const QStringList& sids);
    // A reference: coerceStr of the value looked up by remote_id; none when absent.
    std::optional<qint64> resolve(const QString& table, const QJsonValue& value);
    // The same for a column map's parent: inside an ApplyScope a parent found once is
    // looked up in memory for the rest of the page (the employee of every attendance
    // row). This context's writes and deletes keep that memory true.
    std::optional<qint64> resolveParent(const QString& table, const QJsonValue& value);
    // The local row id whose column equals the value (at most one expected).
    std::optional<qint64> idWhere(const QString& table, const QString& column, const QVariant& value);
    QVariant columnOf(const QString& table, const QString& column, qint64 id);
    // The column of the first row (by id) of the table that carries the server id, NULL
    // when none does; read once per context (a list of accounts names its few schemes
    // in every row). This context's writes and deletes in that table forget it.
    QVariant columnByRemote(const QString& table, const QString& column, const QString& sid);

    // An unsent outbox row (pending, syncing, failed) of one of the types for the id.
    bool pendingUpload(const QStringList& types, qint64 localId);
    // The same, a CREATE aside. A record the server sends has reached it: a CREATE still
    // queued is a retry whose answer was lost, which the server recognises by its request
    // id and applies no more, so the server's row is the truth and is taken; skipping it
    // would lose a change made there meanwhile (another device's rename) for good.
    bool editQueued(const QStringList& types, qint64 localId);
    // An unsent DELETE of one of the types that names this server id: the user removed
    // the record here and the server has not heard of it yet.
    bool deleteStillQueued(const QStringList& types, const QString& sid);
    // A row this device created (its CREATE's "clientRequestId") and has deleted since,
    // while that DELETE still waits for the server id the lost answer never brought.
    bool echoOfDeletedHere(const QJsonObject& row, const QStringList& types);
    // The local row this device created under the row's "clientRequestId", when it has
    // no server id yet. A client request id that is not a text fails the change.
    std::optional<qint64> echoTarget(const QString& table, const QJsonObject& row, const QStringList& types);

    // Where a header change goes: the row found by server id (skip when a local edit of
    // the guard types waits; a CREATE still queued is no edit, see editQueued), else the
    // echo, else a new row (skip when the record's delete is still queued here). Without
    // an echo row of the mapper's own, the echo of the incoming row is looked for among
    // the guard types: found, the local row takes the server id, and is skipped while an
    // edit of it is still queued.
    struct Target {
        std::optional<qint64> id;
        bool skip = false;
    };
    Target locate(const QString& table, const QString& sid, const QStringList& guard,
        const QJsonObject* echoRow = nullptr, const QStringList& echoTypes = {});

    // Inserts (no id) or updates the row by id; gives the local id.
    qint64 write(const QString& table, std::optional<qint64> id, const MappedValues& values);
    int deleteByRemote(const QString& table, const QString& sid);

    // Fails with UnappliableChangeException while the parent has a queued local edit.
    void parkWhileParentPending(const QStringList& types, qint64 parentId, const QString& label);

    // Line written by a line change (server id = the change's row id). Not found by
    // server id: a line of the same parent without server id and the same product and
    // name (written from the lines carried inside the header) is adopted, so a line that
    // arrives both ways is stored once.
    void upsertLine(const QString& table, const QString& parentColumn, qint64 parentId, const QString& rowId,
        MappedValues values);
    // The parent's line without server id that an incoming line is: the same product and
    // name first, else the same product. None when there is none.
    std::optional<qint64> adoptableLine(
        const QString& table, const QString& parentColumn, qint64 parentId, const MappedValues& values);
    // Replaces the parent's lines by the ones carried inside the header row. A replaced
    // line that had a server id hands it to the first new line of the same product and
    // name, so later line changes still find their line.
    void replaceCarriedLines(
        const QString& table, const QString& parentColumn, qint64 parentId, std::vector<MappedValues> lines);

private:
    DbConnection& m_c;
    const QJsonObject* m_incoming = nullptr;
    // table -> server id -> local id (0: known absent, -1: several rows carry it).
    QHash<QString, QHash<QString, qint64>> m_remoteMemo;
    // table -> (column, server id) -> value, of columnByRemote.
    QHash<QString, QHash<std::pair<QString, QString>, QVariant>> m_columnMemo;
    // Whether any unsent DELETE (or dish void) was queued when a preload or the scope
    // first asked (appliers queue none).
    std::optional<bool> m_anyQueuedDelete;
    bool anyQueuedDelete();
    // Forgets the scope's parents of the table that are the row, or carry the server id.
    void forgetParent(const QString& table, std::optional<qint64> id, const QString& sid);
};

} // namespace brovan
