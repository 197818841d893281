#include "core/sync/apply/mapper_context.h"

#include "core/database/kept_balances.h"

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/db_rollbacks.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/sync_exceptions.h"
#include "core/sync/push/sync_helpers.h"

#include <QHash>
#include <QJsonDocument>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void MappedValues::set(const QString& column, const QVariant& given)
{
    set(column, QVariant(given));
}

void MappedValues::set(const QString& column, QVariant&& value)
{
    // A text the server left out is the empty text (the mappers' rule), said so here:
    // the typed write refuses a null text. (The text is looked at in place: a copy of
    // every value cost a tenth of reading a row of a list refresh.)
    if (value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isNull())
        value = QVariant(QStringLiteral(""));
    for (auto& p : m_columns)
        if (QStringView(p.first) == QStringView(column)) {
            p.second = std::move(value);
            return;
        }
    m_columns.append({column, std::move(value)});
}

void MappedValues::remove(const QString& column)
{
    m_columns.removeIf([&](const auto& p) { return p.first == column; });
}

bool MappedValues::has(const QString& column) const
{
    return std::any_of(m_columns.begin(), m_columns.end(), [&](const auto& p) { return p.first == column; });
}

QVariant MappedValues::get(const QString& column) const
{
    for (const auto& p : m_columns)
        if (p.first == column)
            return p.second;
    return {};
}

namespace {

thread_local ApplyScope::State* t_applyScope = nullptr;

} // namespace

ApplyScope::ApplyScope()
{
    if (!t_applyScope) {
        t_applyScope = new State;
        m_owner = true;
    }
}

ApplyScope::~ApplyScope()
{
    if (m_owner) {
        delete t_applyScope;
        t_applyScope = nullptr;
    }
}

ApplyScope::State* ApplyScope::current()
{
    return t_applyScope;
}

const TableMeta& MapperContext::meta(const QString& table)
{
    static const QHash<QString, const TableMeta*> byName = [] {
        QHash<QString, const TableMeta*> h;
        for (const TableMeta* m : allTableMetas())
            h.insert(m->sqlName.toString(), m);
        return h;
    }();
    const TableMeta* m = byName.value(table);
    if (!m)
        throw DatabaseError(DatabaseError::Kind::InvalidData, u"no local table "_s + table);
    return *m;
}

std::optional<qint64> MapperContext::idWhere(const QString& table, const QString& column, const QVariant& value)
{
    // Table and column names come from this file's own constants, never from a change,
    // so their texts are few: each is put together once per thread.
    thread_local QHash<std::pair<QString, QString>, QString> texts;
    auto text = texts.constFind({table, column});
    if (text == texts.constEnd())
        text = texts.insert({table, column},
            u"SELECT id FROM \""_s + meta(table).sqlName.toString() + u"\" WHERE \""_s + column + u"\" = ? LIMIT 2"_s);
    Statement st = m_c.prepare(*text);
    st.bind(1, value);
    if (!st.step())
        return std::nullopt;
    const qint64 id = st.readInt64(0, u"id");
    if (st.step())
        throw DatabaseError(DatabaseError::Kind::TooManyRows,
            u"more than one row of "_s + table + u" has "_s + column + u" = "_s + value.toString());
    return id;
}

std::optional<qint64> MapperContext::idByRemote(const QString& table, const QString& sid)
{
    if (const auto t = m_remoteMemo.constFind(table); t != m_remoteMemo.constEnd())
        if (const auto hit = t->constFind(sid); hit != t->constEnd() && *hit >= 0) {
            if (*hit == 0)
                return std::nullopt;
            return *hit;
        }
    return idWhere(table, u"remote_id"_s, sid);
}

void MapperContext::preloadRemoteIds(const QString& table, const QStringList& given)
{
    anyQueuedDelete();
    auto& memo = m_remoteMemo[table];
    // What the memo holds already (loaded before, or written by this context since) is
    // true as it is.
    QStringList sids;
    sids.reserve(given.size());
    for (const QString& sid : given)
        if (!memo.contains(sid))
            sids << sid;
    if (sids.isEmpty())
        return;
    memo.reserve(memo.size() + sids.size());
    const QString name = meta(table).sqlName.toString();
    // A list about as long as the table (a full refresh, the parents of one) reads the
    // table's server ids in one pass of their index, instead of looking each one up; an
    // empty table reads nothing. The table's last id bounds its rows.
    const qint64 rowsAtMost = m_c.scalar(u"SELECT coalesce(max(id), 0) FROM \""_s + name + u'"').toLongLong();
    if (rowsAtMost <= 2 * qint64(sids.size())) {
        for (const QString& sid : std::as_const(sids))
            memo.insert(sid, 0);
        if (rowsAtMost == 0)
            return;
        Statement st = m_c.prepare(u"SELECT remote_id, id FROM \""_s + name + u"\" WHERE remote_id IS NOT NULL"_s);
        while (st.step()) {
            const QString sid = st.readText(0, u"remote_id");
            const qint64 id = st.readInt64(1, u"id");
            auto& slot = memo[sid];
            slot = slot == 0 || slot == id ? id : -1;
        }
        return;
    }
    // In slices well below the engine's limit of bound parameters.
    constexpr qsizetype kSlice = 400;
    for (qsizetype from = 0; from < sids.size(); from += kSlice) {
        const QStringList slice = sids.mid(from, kSlice);
        QString marks;
        for (qsizetype i = 0; i < slice.size(); ++i)
            marks += i ? u",?"_s : u"?"_s;
        Statement st = m_c.prepare(u"SELECT remote_id, id FROM \""_s + name + u"\" WHERE remote_id IN ("_s + marks + u')');
        QVariantList args;
        for (const QString& sid : slice) {
            args << sid;
            memo.insert(sid, 0);
        }
        st.bindAll(args);
        while (st.step()) {
            const QString sid = st.readText(0, u"remote_id");
            const qint64 id = st.readInt64(1, u"id");
            auto& slot = memo[sid];
            slot = slot == 0 ? id : -1;
        }
    }
}

std::optional<qint64> MapperContext::resolve(const QString& table, const QJsonValue& value)
{
    const auto sid = coerceStr(value);
    if (!sid)
        return std::nullopt;
    return idByRemote(table, *sid);
}

std::optional<qint64> MapperContext::resolveParent(const QString& table, const QJsonValue& value)
{
    ApplyScope::State* scope = ApplyScope::current();
    if (!scope)
        return resolve(table, value);
    const auto sid = coerceStr(value);
    if (!sid)
        return std::nullopt;
    // A rollback may have taken back a row found before it.
    const quint64 generation = dbRollbackGeneration();
    if (scope->parentsGeneration != generation) {
        scope->parents.clear();
        scope->parentsGeneration = generation;
    }
    auto& known = scope->parents[table];
    if (const auto hit = known.constFind(*sid); hit != known.constEnd())
        return *hit;
    const auto id = idByRemote(table, *sid);
    if (id && !sid->isEmpty())
        known.insert(*sid, *id);
    return id;
}

void MapperContext::forgetParent(const QString& table, std::optional<qint64> id, const QString& sid)
{
    ApplyScope::State* scope = ApplyScope::current();
    if (!scope)
        return;
    const auto known = scope->parents.find(table);
    if (known == scope->parents.end() || known->isEmpty())
        return;
    known->remove(sid);
    if (id)
        known->removeIf([&](const auto& entry) { return entry.value() == *id; });
}

QVariant MapperContext::columnByRemote(const QString& table, const QString& column, const QString& sid)
{
    auto& known = m_columnMemo[table];
    const std::pair<QString, QString> key{column, sid};
    if (const auto hit = known.constFind(key); hit != known.constEnd())
        return *hit;
    const QVariant value = m_c.scalar(u"SELECT \""_s + column + u"\" FROM \""_s + meta(table).sqlName.toString()
            + u"\" WHERE remote_id = ? ORDER BY id LIMIT 1"_s,
        {sid});
    known.insert(key, value);
    return value;
}

QVariant MapperContext::columnOf(const QString& table, const QString& column, qint64 id)
{
    return m_c.scalar(u"SELECT \""_s + column + u"\" FROM \""_s + meta(table).sqlName.toString()
            + u"\" WHERE id = ?"_s,
        {id});
}

bool MapperContext::pendingUpload(const QStringList& types, qint64 localId)
{
    return !types.isEmpty() && SyncHelpers::hasPendingUpload(m_c, types, localId);
}

bool MapperContext::editQueued(const QStringList& types, qint64 localId)
{
    return !types.isEmpty() && SyncHelpers::hasPendingUpload(m_c, types, localId, true);
}

bool MapperContext::anyQueuedDelete()
{
    if (m_anyQueuedDelete)
        return *m_anyQueuedDelete;
    ApplyScope::State* scope = ApplyScope::current();
    if (scope && scope->anyQueuedDelete) {
        m_anyQueuedDelete = scope->anyQueuedDelete;
        return *m_anyQueuedDelete;
    }
    // The same rows deleteStillQueued reads: a void is how an order item is deleted.
    m_anyQueuedDelete = m_c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE (operation = 'DELETE' "
                                   u"OR entity_type = 'RestaurantItemVoid') AND is_synced = 0 "
                                   u"AND status IN ('pending', 'syncing', 'failed'))"_s)
                            .toBool();
    if (scope)
        scope->anyQueuedDelete = m_anyQueuedDelete;
    return *m_anyQueuedDelete;
}

bool MapperContext::deleteStillQueued(const QStringList& types, const QString& sid)
{
    if (types.isEmpty() || !anyQueuedDelete())
        return false;
    QStringList marks;
    QVariantList args;
    for (const auto& t : types) {
        marks << u"?"_s;
        args << t;
    }
    // A void is how an order item is deleted: a queued one keeps the dish off this device too.
    Statement st = m_c.prepare(u"SELECT payload FROM sync_queues WHERE (operation = 'DELETE' OR entity_type = 'RestaurantItemVoid') "
                               u"AND is_synced = 0 "
                               u"AND status IN ('pending', 'syncing', 'failed') AND entity_type IN ("_s
        + marks.join(u", "_s) + u')');
    st.bindAll(args);
    while (st.step()) {
        const QJsonObject payload = QJsonDocument::fromJson(st.readText(0, u"payload").toUtf8()).object();
        for (const auto& key : {u"remoteId"_s, u"id"_s})
            if (coerceStr(payload.value(key)) == sid)
                return true;
    }
    return false;
}

std::optional<qint64> MapperContext::echoTarget(const QString& table, const QJsonObject& row, const QStringList& types)
{
    const QJsonValue raw = row.value(u"clientRequestId"_s);
    if (!isAbsent(raw) && !raw.isString())
        throw DatabaseError(DatabaseError::Kind::InvalidData, u"clientRequestId is not a text"_s);
    const QString crid = raw.toString();
    if (crid.isEmpty())
        return std::nullopt;
    Statement st = m_c.prepare(
        u"SELECT local_id, entity_type FROM sync_queues WHERE client_request_id = ? AND operation = 'CREATE'"_s);
    st.bind(1, crid);
    std::optional<qint64> localId;
    while (st.step()) {
        const auto id = st.readInt64Opt(0);
        if (id && types.contains(st.readText(1, u"entity_type"))) {
            localId = id;
            break;
        }
    }
    if (!localId)
        return std::nullopt;
    // Adopted only while the row exists and has no server id yet.
    Statement linked = m_c.prepare(u"SELECT remote_id FROM \""_s + meta(table).sqlName.toString() + u"\" WHERE id = ?"_s);
    linked.bind(1, *localId);
    if (!linked.step() || !linked.isNull(0))
        return std::nullopt;
    return localId;
}

MapperContext::Target MapperContext::locate(const QString& table, const QString& sid, const QStringList& guard,
    const QJsonObject* echoRow, const QStringList& echoTypes)
{
    Target t;
    t.id = idByRemote(table, sid);
    if (t.id) {
        t.skip = editQueued(guard, *t.id);
        return t;
    }
    if (echoRow) {
        t.id = echoTarget(table, *echoRow, echoTypes);
        if (t.id)
            return t;
    } else if (m_incoming && m_incoming->value(u"clientRequestId"_s).isString()) {
        t.id = echoTarget(table, *m_incoming, guard);
        if (t.id) {
            t.skip = editQueued(guard, *t.id);
            if (t.skip) {
                m_c.execute(u"UPDATE \""_s + meta(table).sqlName.toString() + u"\" SET remote_id = ? WHERE id = ?"_s,
                    {sid, *t.id});
                m_columnMemo.remove(table);
                forgetParent(table, t.id, sid);
                if (auto memo = m_remoteMemo.find(table); memo != m_remoteMemo.end())
                    memo->insert(sid, *t.id);
            }
            return t;
        }
    }
    QStringList types = guard;
    for (const auto& e : echoTypes)
        if (!types.contains(e))
            types << e;
    const QJsonObject* incoming = echoRow ? echoRow : m_incoming;
    t.skip = deleteStillQueued(types, sid) || (incoming && echoOfDeletedHere(*incoming, types));
    return t;
}

bool MapperContext::echoOfDeletedHere(const QJsonObject& row, const QStringList& types)
{
    const QJsonValue raw = row.value(u"clientRequestId"_s);
    if (!raw.isString() || raw.toString().isEmpty())
        return false;
    Statement st = m_c.prepare(u"SELECT entity_type, local_id FROM sync_queues WHERE client_request_id = ? "
                               u"AND operation = 'CREATE' AND local_id IS NOT NULL"_s);
    st.bind(1, raw.toString());
    std::vector<std::pair<QString, qint64>> creates;
    while (st.step()) {
        const QString type = st.readText(0, u"entity_type");
        if (types.contains(type))
            creates.emplace_back(type, st.readInt64(1, u"local_id"));
    }
    for (const auto& [type, localId] : creates)
        if (m_c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE is_synced = 0 AND local_id = ? AND "
                       u"((operation = 'DELETE' AND entity_type = ?) OR (entity_type = 'RestaurantItemVoid' AND ? = 'RestaurantOrderItem')))"_s,
                {localId, type, type})
                .toBool())
            return true;
    return false;
}

qint64 MapperContext::write(const QString& table, std::optional<qint64> id, const MappedValues& values)
{
    const TableMeta& m = meta(table);
    m_columnMemo.remove(table);
    // Each change runs inside a savepoint that any failure rolls back whole, so a
    // statement needs no journal of its own; the journal's tables carry the kept
    // balances' triggers, which would otherwise make one for every line.
    const auto conflict = KeptBalances::hasTriggers(table) ? DbConnection::OnConflict::Fail : DbConnection::OnConflict::Abort;
    const bool takesServerId = values.has(u"remote_id"_s);
    const QString sid = takesServerId ? values.get(u"remote_id"_s).toString() : QString();
    if (takesServerId)
        forgetParent(table, id, sid);
    auto memo = m_remoteMemo.find(table);
    if (memo != m_remoteMemo.end() && takesServerId) {
        // A row that takes a server id: the memo follows (forgotten when unsure).
        const qint64 written = id ? *id : m_c.insertColumns(m, values.columns(), conflict);
        if (id)
            m_c.updateColumns(m, values.columns(), u"id = ?"_s, {*id}, conflict);
        const auto hit = memo->constFind(sid);
        if (hit != memo->constEnd() && (*hit == 0 || *hit == written))
            memo->insert(sid, written);
        else
            memo->remove(sid);
        return written;
    }
    if (!id)
        return m_c.insertColumns(m, values.columns(), conflict);
    m_c.updateColumns(m, values.columns(), u"id = ?"_s, {*id}, conflict);
    return *id;
}

int MapperContext::deleteByRemote(const QString& table, const QString& sid)
{
    if (auto memo = m_remoteMemo.find(table); memo != m_remoteMemo.end())
        memo->remove(sid);
    m_columnMemo.remove(table);
    forgetParent(table, std::nullopt, sid);
    return m_c.execute(u"DELETE FROM \""_s + meta(table).sqlName.toString() + u"\" WHERE remote_id = ?"_s, {sid});
}

void MapperContext::parkWhileParentPending(const QStringList& types, qint64 parentId, const QString& label)
{
    if (pendingUpload(types, parentId))
        throw UnappliableChangeException(
            label + u": parent #"_s + QString::number(parentId) + u" has a local edit still queued"_s);
}

std::optional<qint64> MapperContext::adoptableLine(
    const QString& table, const QString& parentColumn, qint64 parentId, const MappedValues& values)
{
    // The server may name a line otherwise than this device did (or not at all), so the
    // same product alone is enough when no line of that name is there: a line this
    // device wrote has no server id until its copy comes back, and is never doubled.
    const QString nameColumn = table == u"restaurant_order_items"_s ? u"name"_s : u"product_name"_s;
    Statement st = m_c.prepare(u"SELECT id FROM \""_s + meta(table).sqlName.toString() + u"\" WHERE \""_s + parentColumn
        + u"\" = ? AND remote_id IS NULL AND product_id IS ? ORDER BY (\""_s + nameColumn + u"\" IS ?) DESC, id LIMIT 1"_s);
    st.bind(1, parentId);
    st.bind(2, values.get(u"product_id"_s));
    st.bind(3, values.get(nameColumn));
    if (st.step())
        return st.readInt64(0, u"id");
    return std::nullopt;
}

void MapperContext::upsertLine(
    const QString& table, const QString& parentColumn, qint64 parentId, const QString& rowId, MappedValues values)
{
    values.set(u"remote_id"_s, rowId);
    std::optional<qint64> id = idByRemote(table, rowId);
    if (!id)
        id = adoptableLine(table, parentColumn, parentId, values);
    if (!id) {
        // A line that went out without a product (its product never reached the server)
        // comes back naming none, and one whose product this device holds under another
        // local id by now (a reset pulled it again) names that one: either way it is still
        // this device's unsent line of that name. Without a product it keeps its own.
        const QString nameColumn = table == u"restaurant_order_items"_s ? u"name"_s : u"product_name"_s;
        Statement st = m_c.prepare(u"SELECT id FROM \""_s + meta(table).sqlName.toString() + u"\" WHERE \""_s + parentColumn
            + u"\" = ? AND remote_id IS NULL AND \""_s + nameColumn + u"\" IS ? ORDER BY id LIMIT 1"_s);
        st.bind(1, parentId);
        st.bind(2, values.get(nameColumn));
        if (st.step()) {
            id = st.readInt64(0, u"id");
            if (values.get(u"product_id"_s).toLongLong() == 0)
                values.remove(u"product_id"_s);
        }
    }
    write(table, id, values);
}

void MapperContext::replaceCarriedLines(
    const QString& table, const QString& parentColumn, qint64 parentId, std::vector<MappedValues> lines)
{
    const QString t = u'"' + meta(table).sqlName.toString() + u'"';
    struct Old {
        QVariant product;
        QVariant name;
        QString remoteId;
        bool taken = false;
    };
    std::vector<Old> old;
    {
        Statement st = m_c.prepare(u"SELECT product_id, product_name, remote_id FROM "_s + t + u" WHERE \""_s
            + parentColumn + u"\" = ? AND remote_id IS NOT NULL ORDER BY id"_s);
        st.bind(1, parentId);
        while (st.step())
            old.push_back({st.value(0), st.value(1), st.readText(2, u"remote_id")});
    }
    m_c.execute(u"DELETE FROM "_s + t + u" WHERE \""_s + parentColumn + u"\" = ?"_s, {parentId});
    m_columnMemo.remove(table);
    if (ApplyScope::State* scope = ApplyScope::current())
        scope->parents.remove(table);
    for (auto& line : lines) {
        line.set(parentColumn, parentId);
        for (auto& o : old) {
            if (!o.taken && o.product.toLongLong() == line.get(u"product_id"_s).toLongLong()
                && o.name.toString() == line.get(u"product_name"_s).toString()) {
                o.taken = true;
                line.set(u"remote_id"_s, o.remoteId);
                break;
            }
        }
        write(table, std::nullopt, line);
    }
}

} // namespace brovan
