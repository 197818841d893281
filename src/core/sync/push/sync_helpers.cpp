#include "core/sync/push/sync_helpers.h"

#include "core/database/database_error.h"
#include "core/database/db_connection.h"
#include "core/database/device_rows_aside.h"
#include "core/database/generated/system.g.h"
#include "core/database/stock_ledger.h"
#include "core/network/json_read.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/payload_resolver.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/push/refused_rows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <sqlite3.h>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

void requireTransaction(DbConnection& c)
{
    // An outbox row written on its own could outlive a rolled-back local write (or the
    // other way round): the push would then send a record that does not exist here.
    if (!c.inTransaction())
        throw std::logic_error("outbox rows are written only inside the transaction of their local write");
}

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u',');
}

QJsonObject outboxPayloadOf(const SqlRow& r)
{
    return QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object();
}

QString outboxCompact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A CREATE the server holds nothing of: never attempted, or refused for good. An
// attempted one may have reached the server with its answer lost, and a retry with
// its request id would be answered from what it sent then, so an edit folded into it
// would be lost.
bool isUnacceptedCreate(const SqlRow& r)
{
    const QString status = r.value(u"status"_s).toString();
    const qint64 tries = r.value(u"retry_count"_s).toLongLong();
    if (status == u"failed"_s && tries >= PushRules::refusedCount)
        return true;
    // A count started again by a retry, or by a put-back, says nothing of the tries
    // before it: the row carries that it was in doubt.
    return status == u"pending"_s && tries == 0 && !outboxPayloadOf(r).contains(SyncHelpers::inDoubtKey());
}

// A put-back row starts its count again: a CREATE that was attempted and not refused
// before it was set aside goes back marked in doubt; one refused left nothing there.
[[maybe_unused]] const bool putBackKeepsDoubt = [] {
    DeviceRowsAside::setPutBackPayloadOf([](const SqlRow& kept, const QString& payload) {
        if (kept.value(u"operation"_s).toString() != u"CREATE"_s)
            return payload;
        const QString status = kept.value(u"status"_s).toString();
        const qint64 tries = kept.value(u"retry_count"_s).toLongLong();
        const bool refused = status == u"failed"_s && tries >= PushRules::refusedCount;
        QJsonObject body = QJsonDocument::fromJson(payload.toUtf8()).object();
        const bool inDoubt = !refused && (status == u"syncing"_s || tries > 0 || body.contains(SyncHelpers::inDoubtKey()));
        if (inDoubt == body.contains(SyncHelpers::inDoubtKey()))
            return payload;
        if (inDoubt)
            body.insert(SyncHelpers::inDoubtKey(), true);
        else
            body.remove(SyncHelpers::inDoubtKey());
        return outboxCompact(body);
    });
    return true;
}();

} // namespace

QJsonObject SyncHelpers::laidOver(const QJsonObject& base, const QJsonObject& changes, bool intoCreate)
{
    QJsonObject out = base;
    const QString mergeKey = mergeOverServerKey();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const QString& key = it.key();
        // The ids an edit names its record by: a CREATE has none to give, and an
        // older edit keeps the one it had unless the newer one knows it.
        if ((key == u"remoteId"_s || key == u"id"_s) && isBlank(it.value()))
            continue;
        if (key == mergeKey) {
            const QJsonObject merge = it.value().toObject();
            const QString member = merge.value(u"key"_s).toString();
            const QJsonObject memberChanges = changes.value(member).toObject();
            if (intoCreate) {
                // The whole map as this device has it now: the create sends it whole.
                out.insert(member, merge.value(u"fallback"_s));
                continue;
            }
            // Two change sets of the map: the older changes, then the newer ones; the
            // newer fallback describes the map as it is now.
            QJsonObject both = base.value(member).toObject();
            for (auto m = memberChanges.begin(); m != memberChanges.end(); ++m)
                both.insert(m.key(), m.value());
            out.insert(member, both);
            out.insert(mergeKey, merge);
            continue;
        }
        if (changes.contains(mergeKey) && key == changes.value(mergeKey).toObject().value(u"key"_s).toString())
            continue; // handled with the merge key
        out.insert(key, it.value());
    }
    return out;
}

qint64 SyncHelpers::enqueue(DbConnection& c, const QString& operation, const QString& entityType, qint64 localId,
    const QJsonObject& payload)
{
    requireTransaction(c);
    SyncQueuesCompanion rest;
    rest.localId = std::optional<qint64>(localId);
    if (operation == u"CREATE"_s)
        rest.clientRequestId = std::optional<QString>(QUuid::createUuid().toString(QUuid::WithoutBraces));
    return c.insert(SyncQueuesCompanion::insert(
        operation, entityType, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), rest));
}

qint64 SyncHelpers::enqueueCreate(DbConnection& c, const QString& entityType, qint64 localId, const QJsonObject& payload)
{
    return enqueue(c, u"CREATE"_s, entityType, localId, payload);
}

qint64 SyncHelpers::enqueueUpdate(DbConnection& c, const QString& entityType, qint64 localId, const QJsonObject& payload)
{
    requireTransaction(c);
    // While the record's CREATE holds nothing on the server, the edit becomes part of
    // it: an UPDATE would only wait behind a CREATE that sends the old values (and is
    // refused again, when they were the reason). A correction sends it anew.
    const auto creates = c.query(u"SELECT id, payload, status, retry_count FROM sync_queues WHERE entity_type = ? "
                                 u"AND local_id = ? AND operation = 'CREATE' AND is_synced = 0 ORDER BY id LIMIT 1"_s,
        {entityType, localId});
    if (!creates.empty() && isUnacceptedCreate(creates.front())) {
        const SqlRow& create = creates.front();
        QJsonObject rewritten = laidOver(outboxPayloadOf(create), payload, true);
        rewritten.remove(inDoubtKey()); // a refused one left nothing on the server
        // A refused one's id is settled as refused: the corrected body goes under a new one.
        const bool refused = create.value(u"status"_s).toString() == u"failed"_s;
        c.execute(u"UPDATE sync_queues SET payload = ?, status = 'pending', retry_count = 0"_s
                + (refused ? u", client_request_id = NULL"_s : QString()) + u" WHERE id = ?"_s,
            {outboxCompact(rewritten), create.value(u"id"_s)});
        return create.value(u"id"_s).toLongLong();
    }
    // A refused edit of the record is superseded: the new one carries the changes of
    // both, and the refused one goes. A change by an amount stays a row of its own.
    if (EntityRoutes::changesByAmount(entityType))
        return enqueue(c, u"UPDATE"_s, entityType, localId, payload);
    QJsonObject merged = payload;
    const auto refused = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                 u"AND operation = 'UPDATE' AND is_synced = 0 AND "_s
            + PushRules::refusedCondition() + u" ORDER BY id"_s,
        {entityType, localId});
    for (auto it = refused.rbegin(); it != refused.rend(); ++it) {
        merged = laidOver(outboxPayloadOf(*it), merged, false);
        c.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {it->value(u"id"_s)});
    }
    return enqueue(c, u"UPDATE"_s, entityType, localId, merged);
}

int SyncHelpers::rebuildRefused(DbConnection& c, std::optional<qint64> outboxId)
{
    requireTransaction(c);
    int folded = 0;
    const QString only = outboxId ? u" AND id = ?"_s : QString();
    QVariantList args;
    if (outboxId)
        args << *outboxId;
    // A CREATE that ran out of tries without a refusal may be on the server with its
    // answer lost: its count starts again with the retry, so it says here that it is in
    // doubt, and no edit is folded into it.
    for (const SqlRow& create : c.query(u"SELECT id, payload FROM sync_queues WHERE is_synced = 0 AND operation = 'CREATE' "
                                        u"AND status = 'failed' AND retry_count > 0 AND retry_count < "_s
                 + QString::number(PushRules::refusedCount) + only,
             args)) {
        QJsonObject payload = outboxPayloadOf(create);
        payload.insert(inDoubtKey(), true);
        c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s, {outboxCompact(payload), create.value(u"id"_s)});
    }
    // A refused CREATE retried by the user takes the edits queued behind it (queued
    // while it was still in doubt): the server has nothing of it, so it goes as the
    // record is now.
    for (const SqlRow& create : c.query(u"SELECT id, entity_type, local_id, payload FROM sync_queues WHERE is_synced = 0 "
                                        u"AND operation = 'CREATE' AND local_id IS NOT NULL AND "_s
                 + PushRules::refusedCondition() + only + u" ORDER BY id"_s,
             args)) {
        QJsonObject payload = outboxPayloadOf(create);
        // Refused, it left nothing on the server, whatever came before.
        bool changed = payload.contains(inDoubtKey());
        payload.remove(inDoubtKey());
        const auto edits = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                   u"AND operation = 'UPDATE' AND is_synced = 0 AND status <> 'syncing' AND id > ? ORDER BY id"_s,
            {create.value(u"entity_type"_s), create.value(u"local_id"_s), create.value(u"id"_s)});
        for (const SqlRow& e : edits) {
            payload = laidOver(payload, outboxPayloadOf(e), true);
            c.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {e.value(u"id"_s)});
            ++folded;
            changed = true;
        }
        if (changed)
            c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s, {outboxCompact(payload), create.value(u"id"_s)});
    }
    // A refused UPDATE retried by the user with a newer edit of the record queued behind
    // it (queued before the refusal came): the newer one carries the changes of both and
    // the refused one goes, or it would be refused again and hold the newer one for ever.
    for (const SqlRow& refused : c.query(u"SELECT id, entity_type, local_id FROM sync_queues WHERE is_synced = 0 "
                                         u"AND operation = 'UPDATE' AND local_id IS NOT NULL AND "_s
                 + PushRules::refusedCondition() + only + u" ORDER BY id"_s,
             args)) {
        if (EntityRoutes::changesByAmount(refused.value(u"entity_type"_s).toString()))
            continue; // two changes by an amount, not one the newer replaces
        const auto newer = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                   u"AND operation = 'UPDATE' AND is_synced = 0 AND status <> 'syncing' AND id > ? ORDER BY id LIMIT 1"_s,
            {refused.value(u"entity_type"_s), refused.value(u"local_id"_s), refused.value(u"id"_s)});
        if (newer.empty())
            continue;
        // Read again: an older refusal of the record may have been laid into it just now.
        const auto base = c.query(u"SELECT payload FROM sync_queues WHERE id = ?"_s, {refused.value(u"id"_s)});
        if (base.empty())
            continue;
        // A body that grew is a new request: under its old id (if it went with its
        // answer lost) the server would answer from the body it had.
        c.execute(u"UPDATE sync_queues SET payload = ?, client_request_id = NULL WHERE id = ?"_s,
            {outboxCompact(laidOver(outboxPayloadOf(base.front()), outboxPayloadOf(newer.front()), false)),
                newer.front().value(u"id"_s)});
        c.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {refused.value(u"id"_s)});
        ++folded;
    }
    // A refusal settled the request under its id: a server that keeps refusals under
    // their id would answer the corrected row with the old refusal. The retry goes
    // under a new one (given as it is sent).
    c.execute(u"UPDATE sync_queues SET client_request_id = NULL WHERE is_synced = 0 AND "_s + PushRules::refusedCondition() + only,
        args);
    return folded;
}

std::optional<qint64> SyncHelpers::enqueueDelete(
    DbConnection& c, const QString& entityType, qint64 localId, const QJsonObject& payload, bool alreadyPushed)
{
    requireTransaction(c);
    if (alreadyPushed)
        return std::nullopt;
    QJsonValue id = payload.value(u"remoteId"_s);
    if (id.isUndefined() || id.isNull())
        id = payload.value(u"id"_s);
    if (isBlank(id) && cancelUnsentCreate(c, entityType, localId))
        return std::nullopt;
    // A refused edit of the record would hold the DELETE behind it for ever, and the
    // server holds nothing of it: it goes.
    {
        const QStringList family = EntityRoutes::family(EntityRoutes::creatingType(entityType));
        QVariantList args{localId};
        for (const QString& t : family)
            args << t;
        c.execute(u"DELETE FROM sync_queues WHERE local_id = ? AND is_synced = 0 AND operation <> 'CREATE' AND entity_type IN ("_s
                + placeholders(family.size()) + u") AND "_s + PushRules::refusedCondition(),
            args);
    }
    QJsonObject queued = payload;
    // A type whose server id stays off its record (a stock adjustment) finds it on the
    // CREATE that brought it, or the DELETE would have nothing to name.
    if (isBlank(id))
        if (const auto sent = sentCreateServerId(c, entityType, localId)) {
            id = *sent;
            queued.insert(u"remoteId"_s, *sent);
        }
    // The rows queued before the DELETE can no longer find the server id through the
    // record, which is gone now: they are given it.
    if (!isBlank(id))
        giveServerIdToQueuedRows(c, entityType, localId, text(id));
    // The products whose stock the delete gives back, while the lines still tell them:
    // the stock pull holds back these alone, not every product.
    for (const StockMovingType& s : stockMovingTypes())
        if (s.type == entityType && !s.table.isEmpty() && s.keyColumn != u"id"_s && c.tableExists(s.table)) {
            QJsonArray products;
            for (const SqlRow& r : c.query(u"SELECT DISTINCT product_id FROM \""_s + s.table + u"\" WHERE \""_s
                         + s.keyColumn + u"\" = ? AND product_id IS NOT NULL"_s,
                     {localId}))
                products.append(r.value(u"product_id"_s).toLongLong());
            if (!products.isEmpty())
                queued.insert(stockProductsKey(), products);
        }
    return enqueue(c, u"DELETE"_s, entityType, localId, queued);
}

std::optional<QString> SyncHelpers::sentCreateServerId(DbConnection& c, const QString& entityType, qint64 localId)
{
    for (const SqlRow& r : c.query(u"SELECT payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                   u"AND operation = 'CREATE' AND is_synced = 1 ORDER BY id DESC LIMIT 1"_s,
             {EntityRoutes::creatingType(entityType), localId})) {
        const QJsonValue v = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object().value(sentServerIdKey());
        if (!isBlank(v))
            return text(v);
    }
    return std::nullopt;
}

bool SyncHelpers::cancelUnsentCreate(DbConnection& c, const QString& entityType, qint64 localId)
{
    requireTransaction(c);
    return c.transaction([&](DbConnection& t) {
        const QString creator = EntityRoutes::creatingType(entityType);
        const auto rows = t.query(u"SELECT status, retry_count, payload FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                                  u"AND operation = 'CREATE' AND is_synced = 0 ORDER BY id LIMIT 1"_s,
            {creator, localId});
        if (rows.empty())
            return false;
        // A CREATE that was attempted may have reached the server (its answer lost):
        // then only a DELETE can undo it. One the server refused left nothing there.
        if (!isUnacceptedCreate(rows.front()))
            return false;
        // Everything queued about the record goes with its CREATE: its own updates, its
        // status, stage and void rows, and the rows of its lines, which would otherwise
        // wait for a server id that never comes.
        withdrawQueuedRows(t, EntityRoutes::family(creator), {localId});
        // Variants name their product in their payload, having no local column for it.
        if (creator == u"Product"_s) {
            QVariantList variants;
            for (const SqlRow& r : t.query(u"SELECT local_id, payload FROM sync_queues WHERE entity_type = 'ProductVariant' "
                                           u"AND is_synced = 0 AND local_id IS NOT NULL"_s)) {
                const QJsonValue product = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8())
                                               .object()
                                               .value(PayloadResolver::productLocalIdKey());
                if (product.isDouble() && qint64(product.toDouble()) == localId)
                    variants << r.value(u"local_id"_s);
            }
            withdrawQueuedRows(t, EntityRoutes::family(u"ProductVariant"_s), variants);
        }
        if (const auto lines = EntityRoutes::lineRowsOf(creator); lines && t.tableExists(lines->table)) {
            QVariantList lineIds;
            for (const SqlRow& r : t.query(u"SELECT id FROM \""_s + lines->table + u"\" WHERE \""_s + lines->parentColumn
                     + u"\" = ?"_s,
                     {localId}))
                lineIds << r.value(u"id"_s);
            withdrawQueuedRows(t, EntityRoutes::family(lines->entityType), lineIds);
        }
        return true;
    });
}

void SyncHelpers::giveServerIdToQueuedRows(DbConnection& c, const QString& entityType, qint64 localId, const QString& serverId)
{
    const QStringList family = EntityRoutes::family(entityType);
    // A companion's own CREATE (a void of an item, a status row) names the record by its
    // server id too: one queued while the record's CREATE was on its way gets it here.
    QVariantList args{localId, EntityRoutes::creatingType(entityType)};
    for (const QString& t : family)
        args << t;
    const auto rows = c.query(u"SELECT id, payload FROM sync_queues WHERE local_id = ? AND is_synced = 0 "
                              u"AND (operation <> 'CREATE' OR entity_type <> ?) AND entity_type IN ("_s
            + placeholders(family.size()) + u')',
        args);
    for (const SqlRow& r : rows) {
        const QJsonDocument doc = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8());
        if (!doc.isObject())
            continue;
        QJsonObject payload = doc.object();
        QJsonValue present = payload.value(u"remoteId"_s);
        if (present.isUndefined() || present.isNull())
            present = payload.value(u"id"_s);
        if (!isBlank(present))
            continue;
        payload.insert(u"remoteId"_s, serverId);
        c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s,
            {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), r.value(u"id"_s)});
    }
}

void SyncHelpers::withdrawQueuedRows(DbConnection& c, const QStringList& entityTypes, const QVariantList& localIds)
{
    // Whatever their status: none of them can have reached the server while the record
    // had no server id, not even one left "syncing" by a run that was cut off.
    for (const QVariant& id : localIds) {
        QVariantList args{id};
        for (const QString& t : entityTypes)
            args << t;
        c.execute(u"DELETE FROM sync_queues WHERE local_id = ? AND entity_type IN ("_s + placeholders(entityTypes.size())
                + u") AND is_synced = 0"_s,
            args);
    }
}

void SyncHelpers::settleQueuedDrawsOf(DbConnection& c, qint64 batchId, const std::optional<QString>& serverId)
{
    const auto rows = c.query(u"SELECT id, payload FROM sync_queues WHERE entity_type = 'BatchConsume' AND is_synced = 0"_s);
    for (const SqlRow& r : rows) {
        QJsonObject payload = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object();
        QJsonArray items;
        bool touched = false;
        for (const QJsonValue& e : payload.value(u"items"_s).toArray()) {
            QJsonObject item = e.toObject();
            if (item.value(u"batchLocalId"_s).toDouble() != double(batchId)) {
                items.append(item);
                continue;
            }
            touched = true;
            if (serverId) {
                item.insert(u"batchId"_s, *serverId);
                items.append(item);
            }
        }
        if (!touched)
            continue;
        if (items.isEmpty()) {
            c.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {r.value(u"id"_s)});
            continue;
        }
        payload.insert(u"items"_s, items);
        c.execute(u"UPDATE sync_queues SET payload = ? WHERE id = ?"_s,
            {QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), r.value(u"id"_s)});
    }
}

std::optional<QString> SyncHelpers::remoteIdIn(DbConnection& c, const QString& table, std::optional<qint64> localId)
{
    if (!localId || !c.tableExists(table))
        return std::nullopt;
    // The table name comes from the engine's own fixed lists, never from outside.
    const auto rows = c.query(u"SELECT remote_id FROM \""_s + table + u"\" WHERE id = ?"_s, {*localId});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(u"remote_id"_s).toString();
}

std::optional<QString> SyncHelpers::customerRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"customers"_s, id); }
std::optional<QString> SyncHelpers::productRemoteId(DbConnection& c, qint64 id) { return remoteIdIn(c, u"products"_s, id); }
std::optional<QString> SyncHelpers::employeeRemoteId(DbConnection& c, qint64 id) { return remoteIdIn(c, u"employees"_s, id); }
std::optional<QString> SyncHelpers::departmentRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"departments"_s, id); }
std::optional<QString> SyncHelpers::bankAccountRemoteId(DbConnection& c, qint64 id) { return remoteIdIn(c, u"bank_accounts"_s, id); }
std::optional<QString> SyncHelpers::restaurantTableRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"restaurant_tables"_s, id); }
std::optional<QString> SyncHelpers::bikeModelRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"bike_models"_s, id); }
std::optional<QString> SyncHelpers::samityMemberRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"samity_members"_s, id); }
std::optional<QString> SyncHelpers::samityLoanRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"samity_loans"_s, id); }
std::optional<QString> SyncHelpers::samitySavingsAccountRemoteId(DbConnection& c, std::optional<qint64> id) { return remoteIdIn(c, u"samity_savings_accounts"_s, id); }

QJsonObject SyncHelpers::documentPayloadHead(DbConnection& c, const std::optional<QString>& remoteId, std::optional<qint64> partyId)
{
    QJsonObject p;
    if (remoteId && !remoteId->isEmpty())
        p.insert(u"remoteId"_s, *remoteId);
    const auto contact = customerRemoteId(c, partyId);
    if (contact && !contact->isEmpty())
        p.insert(u"contactId"_s, *contact);
    return p;
}

void SyncHelpers::putProductRemoteId(DbConnection& c, QJsonObject& line, qint64 productId)
{
    const auto product = productRemoteId(c, productId);
    if (product && !product->isEmpty())
        line.insert(u"productId"_s, *product);
}

// With editsOnly, an edit the server refused for good does not count either: the record
// is back to what the server holds, and the refusal stays on the row for the user to
// correct or discard.
bool SyncHelpers::hasPendingUpload(DbConnection& c, const QStringList& entityTypes, qint64 localId, bool editsOnly)
{
    if (entityTypes.isEmpty())
        return false;
    QVariantList args{localId};
    for (const QString& t : entityTypes)
        args << t;
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE local_id = ? AND entity_type IN ("_s
                   + placeholders(entityTypes.size())
                   + u") AND is_synced = 0 AND status IN ('pending','syncing','failed')"_s
                   + (editsOnly ? u" AND operation <> 'CREATE' AND NOT ("_s + PushRules::refusedCondition() + u')'
                                : QString())
                   + u")"_s,
                args)
        .toBool();
}

QHash<qint64, QString> RefusedRows::byRecord(DbConnection& c, const QString& entityType)
{
    QHash<qint64, QString> out;
    for (const SqlRow& r : c.query(u"SELECT local_id, last_error FROM sync_queues WHERE entity_type = ? AND is_synced = 0 "
                                   u"AND local_id IS NOT NULL AND "_s
                 + PushRules::refusedCondition() + u" ORDER BY id"_s,
             {entityType}))
        out.insert(r.at(0).toLongLong(), r.at(1).toString());
    return out;
}

bool RefusedRows::removeDiscarded(DbConnection& c, const QString& entityType, qint64 localId)
{
    const std::optional<QString> table = EntityRoutes::recordTable(entityType);
    // A companion's CREATE (a void, a stage) makes no record of its own.
    if (!table || EntityRoutes::creatingType(entityType) != entityType)
        return false;
    const QString quoted = u'"' + *table + u'"';
    if (c.scalar(u"SELECT count(*) FROM "_s + quoted + u" WHERE id = ? AND remote_id IS NULL"_s, {localId}).toInt() == 0)
        return false;
    // The documents that book stock here, under the number their movements carry.
    struct Booked {
        const char16_t* type;
        const char16_t* referenceType;
        const char16_t* numberColumn;
    };
    static constexpr Booked booked[] = {{u"Invoice", u"invoice", u"invoice_number"}, {u"GRN", u"grn", u"grn_no"}};
    // A record that moves stock in a way not booked as movements (a batch, an
    // adjustment) cannot be taken back whole here: it stays, unsent.
    const bool books = std::any_of(std::begin(booked), std::end(booked), [&](const Booked& b) { return entityType == QStringView(b.type); });
    const auto& moving = SyncHelpers::stockMovingTypes();
    if (!books && std::any_of(moving.begin(), moving.end(), [&](const SyncHelpers::StockMovingType& s) { return s.type == entityType; }))
        return false;
    try {
        return c.transaction([&](DbConnection& t) {
            for (const Booked& b : booked) {
                if (entityType != QStringView(b.type))
                    continue;
                const QString number = t.scalar(u"SELECT "_s + QStringView(b.numberColumn).toString() + u" FROM "_s + quoted + u" WHERE id = ?"_s, {localId}).toString();
                if (number.isEmpty())
                    break;
                for (const SqlRow& m : t.query(u"SELECT product_id, product_name, movement_type, quantity FROM stock_movements "
                                               u"WHERE reference_type = ? AND reference_no = ? ORDER BY id"_s,
                         {QStringView(b.referenceType).toString(), number})) {
                    const bool out = m.at(2).toString() == u"out"_s;
                    const double quantity = m.at(3).toDouble();
                    StockLedger::apply(t, out ? u"in"_s : u"out"_s, m.at(0).toLongLong(), m.at(1).toString(), number,
                        QStringView(b.referenceType).toString() + u"_discarded"_s, out ? quantity : -quantity);
                }
            }
            for (const SyncHelpers::StockMovingType& s : SyncHelpers::stockMovingTypes())
                if (s.type == entityType && !s.table.isEmpty() && s.keyColumn != u"id"_s)
                    t.execute(u"DELETE FROM \""_s + s.table + u"\" WHERE \""_s + s.keyColumn + u"\" = ?"_s, {localId});
            if (const auto lines = EntityRoutes::lineRowsOf(entityType))
                t.execute(u"DELETE FROM \""_s + lines->table + u"\" WHERE \""_s + lines->parentColumn + u"\" = ?"_s, {localId});
            return t.execute(u"DELETE FROM "_s + quoted + u" WHERE id = ?"_s, {localId}) > 0;
        });
    } catch (const DatabaseError& e) {
        // Still referred to here (a constraint refused the delete), or its stock has no
        // product left to go back to: it stays, unsent. A failure of the file itself (a
        // full disk, the database closed) fails the discard: the record would stay here
        // with its rows gone, never sent and its stock never given back.
        const bool fileFailed = (e.kind() == DatabaseError::Kind::Engine && (e.code() & 0xff) != SQLITE_CONSTRAINT)
            || e.kind() == DatabaseError::Kind::Closed;
        if (!fileFailed)
            return false;
        throw;
    }
}

void RefusedRows::giveBackBatchDraw(DbConnection& c, const QString& payload)
{
    for (const QJsonValue& e : QJsonDocument::fromJson(payload.toUtf8()).object().value(u"items"_s).toArray()) {
        const QJsonObject item = e.toObject();
        const QJsonValue batch = item.value(u"batchLocalId"_s);
        const double take = item.value(u"take"_s).toDouble();
        if (!batch.isDouble() || !(take > 0))
            continue; // a batch gone from here: nothing to give back to
        c.execute(u"UPDATE batches SET current_qty = current_qty + ?, "
                  u"status = CASE WHEN status = 'depleted' THEN 'active' ELSE status END WHERE id = ?"_s,
            {take, qint64(batch.toDouble())});
    }
}

const std::vector<SyncHelpers::StockMovingType>& SyncHelpers::stockMovingTypes()
{
    static const std::vector<StockMovingType> types{
        {u"Invoice"_s, u"invoice_items"_s, u"invoice_id"_s},
        {u"Purchase"_s, u"purchase_items"_s, u"purchase_id"_s},
        {u"GRN"_s, u"grn_items"_s, u"grn_id"_s},
        {u"StockAdjustment"_s, u"stock_adjustment_items"_s, u"adjustment_id"_s},
        {u"PharmacyBatch"_s, u"pharmacy_batches"_s, u"id"_s},
        {u"Batch"_s, u"batches"_s, u"id"_s},
        {u"ShowroomSale"_s, {}, {}},
        {u"BatchConsume"_s, {}, {}},
    };
    return types;
}

QVariantList SyncHelpers::stockMovingTypeNames()
{
    QVariantList names;
    for (const StockMovingType& t : stockMovingTypes())
        names << t.type;
    return names;
}

QString SyncHelpers::unsentStockMovementCondition()
{
    return u"entity_type IN ("_s + placeholders(qsizetype(stockMovingTypes().size()))
        + u") AND is_synced = 0 AND status IN ('pending','syncing','failed')"_s;
}

bool SyncHelpers::hasUnsyncedStockMovement(DbConnection& c)
{
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE "_s + unsentStockMovementCondition() + u")"_s,
                stockMovingTypeNames())
        .toBool();
}

QString SyncHelpers::text(const QJsonValue& v)
{
    return JsonRead::looseText(v);
}

bool SyncHelpers::isBlank(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return true;
    const QString t = text(v);
    return t.isEmpty() || t == u"null"_s;
}

} // namespace brovan
